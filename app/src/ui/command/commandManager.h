#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class DataManager;
class GraphicsFlexibleFrame;
class GroupInfo;
class MainScene;
class QUndoCommand;
class QUndoStack;

// Turns every undoable edit of the canvas into one record of the undo history
// and marks the project modified after each push. The project counts as saved
// only at the history position its file was written at: undo and redo away
// from it make the project unsaved, coming back to it saved again, unless a
// change the history cannot take back was made since the save.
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
    // Pushes the record and marks the project modified.
    void pushRecord(QUndoCommand *command);
    template <typename Command>
    void pushPaste(Command *command);
    // Forgets copied frames that belong to no item the store keeps alive and
    // to no group: their items were freed when the project was cleared.
    void dropStaleCopies();
    // Run before the history moves: a saved project marks the current
    // position as the one its file holds, and changes made by others since
    // the last step are noted.
    void noteSavedPosition();
    bool continuesUnchanged(const QList<GraphicsFlexibleFrame *> &frames) const;
    // Run after an undo or redo that moved the position.
    void accountMove();

    QString importFolder = QStringLiteral("/");
    // Every group made here; groups are never freed, so a copied group frame
    // stays a valid pointer.
    QList<GroupInfo *> groups;
    quint64 accountedChanges = 0;
    bool changedBesideHistory = false;
};
