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
    // Whether the empty history is where the file stands is learnt at the
    // first step.
    undoStack->resetClean();
    accountedChanges = dataManager->changeCount;
}

CommandManager::~CommandManager()
{
    undoStack->clear();
    delete undoStack;
}

void CommandManager::clearHistory()
{
    undoStack->clear();
    // Which position of the new history the file holds is learnt at the
    // first step taken in it.
    undoStack->resetClean();
    scene->clearCopyList();
    groups.clear();
}

void CommandManager::pushRecord(QUndoCommand *command)
{
    noteSavedPosition();
    undoStack->push(command);
    dataManager->modified();
    accountedChanges = dataManager->changeCount;
}

void CommandManager::noteSavedPosition()
{
    if (dataManager->isSaved) {
        undoStack->setClean();
        changedBesideHistory = false;
    } else if (dataManager->changeCount != accountedChanges) {
        changedBesideHistory = true;
    }
    accountedChanges = dataManager->changeCount;
}

void CommandManager::accountMove()
{
    // The items changed, so the job text built before is stale in any case.
    dataManager->modified();
    if (undoStack->isClean() && !changedBesideHistory)
        dataManager->isSaved = true;
    accountedChanges = dataManager->changeCount;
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
    pushRecord(new ImportCommand(scene, items));
    emit update();
}

void CommandManager::deleteCommand()
{
    if (scene->selectedFlexFrame().isEmpty())
        return;
    pushRecord(new DeleteCommand(scene));
    emit update();
}

void CommandManager::deleteAllCommand()
{
    if (dataManager->ImageItem().isEmpty())
        return;
    scene->allSelect();
    pushRecord(new DeleteCommand(scene));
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
    pushRecord(command);
    emit update();
}

void CommandManager::dropStaleCopies()
{
    // Only pointers are compared: a stale frame is never reached through.
    // Items taken out by records that left the history are still kept, so
    // their copies can still be pasted.
    QSet<const GraphicsFlexibleFrame *> live;
    for (const ItemInfo *item : dataManager->keptItems())
        live.insert(item->frame);
    for (const GroupInfo *group : qAsConst(groups))
        live.insert(group->groupFrame);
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
    const QList<GraphicsFlexibleFrame *> frames = scene->selectedFlexFrame();
    if (frames.isEmpty())
        return;
    // Where the file was saved decides whether the stack would merge.
    noteSavedPosition();
    if (!isHead && continuesUnchanged(frames)) {
        // The push would merge a record of nothing new: only its redo and
        // the bookkeeping of a push are left to do. With a thousand frames
        // the record's two maps took a millisecond at every move of a drag.
        ShapeChangeCommand::placeAsTheyAre(frames);
        dataManager->modified();
        accountedChanges = dataManager->changeCount;
        return;
    }
    pushRecord(new ShapeChangeCommand(scene, isHead));
}

// Whether a continuation of these frames would merge into the last record
// and leave it as it is. The stack merges a push into the record just below
// its index unless it stands where the file was saved, and a push drops
// whatever could be redone, so nothing may lie beyond the index.
bool CommandManager::continuesUnchanged(const QList<GraphicsFlexibleFrame *> &frames) const
{
    const int at = undoStack->index();
    if (at == 0 || at != undoStack->count() || at == undoStack->cleanIndex())
        return false;
    const QUndoCommand *last = undoStack->command(at - 1);
    return last->id() == ShapeChangeCommand::Id
        && static_cast<const ShapeChangeCommand *>(last)->holdsAsTheyAre(frames);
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
    auto *command = new GroupCommand(scene);
    groups.append(command->group);
    pushRecord(command);
    emit update();
}

void CommandManager::ungroupCommand()
{
    if (!scene->hasGroup())
        return;
    pushRecord(new UngroupCommand(scene));
    emit update();
}

void CommandManager::undo()
{
    noteSavedPosition();
    const int before = undoStack->index();
    undoStack->undo();
    if (undoStack->index() != before)
        accountMove();
    emit update();
}

void CommandManager::redo()
{
    noteSavedPosition();
    const int before = undoStack->index();
    undoStack->redo();
    if (undoStack->index() != before)
        accountMove();
    emit update();
}
