#pragma once

#include <QWidget>

class Ui_MaintenanceWidget;

// The jog pad: four arrow buttons that repeat while held and a close button.
// It only re-emits them; moving the head and leaving the pad is the window's.
class MaintenanceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaintenanceWidget(QWidget *parent);
    ~MaintenanceWidget() override;

signals:
    // Hides QWidget::close() on purpose: the pad never closes itself.
    void close();
    void MoveUp();
    void MoveRight();
    void MoveDown();
    void MoveLeft();

private:
    Ui_MaintenanceWidget *ui = nullptr;
};
