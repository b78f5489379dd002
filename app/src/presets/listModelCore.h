#pragma once

#include "presets/listedDataCore.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>

// The entries of one preset library as a list: role 0 the name, role 1 the
// icon, role 256 the entry pointer. Filled once, right after construction.
class ListModelCore : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ListModelCore(QObject *parent);
    // Deletes the entries: nothing may refer to them once the model is gone.
    ~ListModelCore() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    using QAbstractListModel::setData;
    virtual void setData(const QJsonObject &obj) = 0;
    // 0 base, 1 image library, 2 parameter library.
    virtual int listType() const;

    // Distinct tags of the entries in first-seen order, the empty tag included.
    QList<QString> tagList;
    // The entries in file order; owned.
    QList<ListedDataCore *> dataList;

protected:
    using EntryMaker = std::function<ListedDataCore *(const QString &name, const QString &tag,
                                                      const QJsonObject &element)>;
    // One entry per element of entries, named and tagged from the keys
    // nameKey and "AttributionTag", each followed by the language suffix.
    void fill(const QJsonArray &entries, const QString &nameKey, const EntryMaker &make);
};
