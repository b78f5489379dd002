#pragma once

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class DataManager;
class MainScene;
class QUndoStack;

// Turns every undoable edit of the canvas into one record of the undo history
// and marks the project modified after each push.
class CommandManager : public QObject
{
    Q_OBJECT

public:
    explicit CommandManager(MainScene *scene, QObject *parent = nullptr);
    ~CommandManager() override;

    // Empties the undo history and the canvas's copy list: both refer to items
    // that clearing the project deletes.
    void clearHistory();

    MainScene *scene = nullptr;
    QUndoStack *undoStack = nullptr;
    DataManager *dataManager = nullptr;

signals:
    void update();
    void loadErr(QMap<QString, QString> errors);

public slots:
    void importCommnad();
    void importCommnad(QStringList paths);
    void deleteCommand();
    void deleteAllCommand();
    void pasteCommnad();
    void pasteCommnad(QPointF pos);
    void shapeChangeCommand(bool isHead);
    void groupCommand();
    void ungroupCommand();
    void undo();
    void redo();

private:
    template <typename Command>
    void pushPaste(Command *command);
    // Forgets copied frames whose items neither the project nor the history
    // holds any more: those items are freed once the history is emptied.
    void dropStaleCopies();

    QString importFolder = QStringLiteral("/");
};
