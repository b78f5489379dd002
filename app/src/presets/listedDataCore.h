#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QPixmap>
#include <QString>

// One entry of a preset library: its name, the tag the picker's tabs filter
// on and its icon.
class ListedDataCore
{
public:
    ListedDataCore(const QString &name, const QString &tag);
    // Models hold and delete their entries through this base.
    virtual ~ListedDataCore();

    virtual void setData(const QJsonObject &element);
    // 0 base, 1 library drawing, 2 material.
    virtual int dataType() const;

    QPixmap icon() const;

    QString name;
    QString tag;
    QPixmap iconPixmap;
};

Q_DECLARE_METATYPE(ListedDataCore *)
