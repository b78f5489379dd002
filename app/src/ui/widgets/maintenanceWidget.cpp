#include "ui/widgets/maintenanceWidget.h"

#include "ui_maintenanceWidget.h"

MaintenanceWidget::MaintenanceWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_MaintenanceWidget)
{
    ui->setupUi(this);
    // pressed() rather than clicked(): auto-repeat emits it again at every
    // repeat while the button is held, so each one is one jog step.
    connect(ui->CloseButton, SIGNAL(clicked()), this, SIGNAL(close()));
    connect(ui->MoveUpButton, SIGNAL(pressed()), this, SIGNAL(MoveUp()));
    connect(ui->MoveRightButton, SIGNAL(pressed()), this, SIGNAL(MoveRight()));
    connect(ui->MoveDownButton, SIGNAL(pressed()), this, SIGNAL(MoveDown()));
    connect(ui->MoveLeftButton, SIGNAL(pressed()), this, SIGNAL(MoveLeft()));
}

MaintenanceWidget::~MaintenanceWidget()
{
    delete ui;
}
