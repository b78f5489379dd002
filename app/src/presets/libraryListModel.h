#pragma once

#include "presets/listModelCore.h"

// The drawings of the image library, one entry per element of "Image".
class LibraryListModel : public ListModelCore
{
    Q_OBJECT

public:
    explicit LibraryListModel(QObject *parent = nullptr);

    // document: the whole image-library file.
    void setData(const QJsonObject &document) override;
    int listType() const override;
};
