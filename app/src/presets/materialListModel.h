#pragma once

#include "presets/listModelCore.h"

// The materials of the parameter library for one machine model, one entry per
// element of "ProcessParameter".
class MaterialListModel : public ListModelCore
{
    Q_OBJECT

public:
    explicit MaterialListModel(QObject *parent = nullptr);

    // machineModel: the element of "MaterialData" for the current model.
    void setData(const QJsonObject &machineModel) override;
    int listType() const override;
};
