#include "ui/command/commandManager.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "ui/command/deleteCommand.h"
#include "ui/command/groupCommand.h"
#include "ui/command/importCommand.h"
#include "ui/command/pasteCommand.h"
#include "ui/command/shapeChangeCommand.h"
#include "ui/command/ungroupCommand.h"
#include "ui/graphicArea/mainScene.h"

#include <QFileDialog>
#include <QSet>
#include <QUndoStack>

#include <algorithm>

namespace {

constexpr int HistoryLimit = 20;

} // namespace

CommandManager::CommandManager(MainScene *scene, QObject *parent)
    : QObject(parent)
    , scene(scene)
    , undoStack(new QUndoStack())
    , dataManager(DataManager::getInstance())
{
    undoStack->setUndoLimit(HistoryLimit);
}

CommandManager::~CommandManager()
{
    undoStack->clear();
    delete undoStack;
}

void CommandManager::clearHistory()
{
    undoStack->clear();
    scene->clearCopyList();
}

void CommandManager::importCommnad()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        nullptr, tr("Open Image Files"), importFolder,
        QStringLiteral("images (*.png *.jpeg *.jpg *.bmp *.gif *.tiff *.tif *.svg *.dxf)"));
    if (paths.isEmpty())
        return;
    importFolder = paths.first().left(paths.first().lastIndexOf(QLatin1Char('/')));
    importCommnad(paths);
}

void CommandManager::importCommnad(QStringList paths)
{
    if (paths.isEmpty())
        return;
    QMap<QString, EN_LOAD_STATE> states;
    const QList<ItemInfo *> items = dataManager->loadImage(paths, &states);

    QMap<QString, QString> errors;
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        if (it.value() != LOAD_STATE_SUCCESS)
            errors.insert(it.key(), ItemInfo::getLoadStateStr(it.value()));
    }
    if (!errors.isEmpty())
        emit loadErr(errors);
    if (items.isEmpty())
        return;
    undoStack->push(new ImportCommand(scene, items));
    dataManager->modified();
    emit update();
}

void CommandManager::deleteCommand()
{
    if (scene->selectedFlexFrame().isEmpty())
        return;
    undoStack->push(new DeleteCommand(scene));
    dataManager->modified();
    emit update();
}

void CommandManager::deleteAllCommand()
{
    if (dataManager->ImageItem().isEmpty())
        return;
    scene->allSelect();
    undoStack->push(new DeleteCommand(scene));
    dataManager->modified();
    emit update();
}

template <typename Command>
void CommandManager::pushPaste(Command *command)
{
    // Copies that all failed, or a group frame without its group, leave
    // nothing to record.
    if (command->items.isEmpty()) {
        delete command;
        return;
    }
    undoStack->push(command);
    dataManager->modified();
    emit update();
}

void CommandManager::dropStaleCopies()
{
    // Only pointers are compared: a stale frame is never reached through.
    QSet<const GraphicsFlexibleFrame *> live;
    auto keep = [&live](const QList<ItemInfo *> &items) {
        for (const ItemInfo *item : items)
            live.insert(item->frame);
    };
    keep(dataManager->ImageItem());
    for (int i = 0; i < undoStack->count(); ++i) {
        const QUndoCommand *command = undoStack->command(i);
        if (const auto *import = dynamic_cast<const ImportCommand *>(command))
            keep(import->items);
        else if (const auto *paste = dynamic_cast<const PasteCommand *>(command))
            keep(paste->items);
        else if (const auto *removal = dynamic_cast<const DeleteCommand *>(command))
            keep(removal->items);
    }
    if (scene->currentGroup)
        live.insert(scene->currentGroup->groupFrame);

    QList<GraphicsFlexibleFrame *> &copied = scene->copiedFrames;
    copied.erase(std::remove_if(copied.begin(), copied.end(),
                                [&live](GraphicsFlexibleFrame *frame) { return !live.contains(frame); }),
                 copied.end());
}

void CommandManager::pasteCommnad()
{
    dropStaleCopies();
    if (scene->copyList().isEmpty())
        return;
    pushPaste(new PasteCommand(scene));
}

void CommandManager::pasteCommnad(QPointF pos)
{
    dropStaleCopies();
    if (scene->copyList().isEmpty())
        return;
    pushPaste(new PasteCommand(scene, pos));
}

void CommandManager::shapeChangeCommand(bool isHead)
{
    if (scene->selectedFlexFrame().isEmpty())
        return;
    undoStack->push(new ShapeChangeCommand(scene, isHead));
    dataManager->modified();
}

void CommandManager::groupCommand()
{
    if (scene->hasGroup())
        return;
    for (GraphicsFlexibleFrame *frame : scene->selectedFlexFrame()) {
        if (frame->rotateGripHidden)
            frame->setSelected(false);
    }
    if (scene->selectedFlexFrame().isEmpty())
        return;
    undoStack->push(new GroupCommand(scene));
    dataManager->modified();
    emit update();
}

void CommandManager::ungroupCommand()
{
    if (!scene->hasGroup())
        return;
    undoStack->push(new UngroupCommand(scene));
    dataManager->modified();
    emit update();
}

void CommandManager::undo()
{
    undoStack->undo();
    emit update();
}

void CommandManager::redo()
{
    undoStack->redo();
    emit update();
}
