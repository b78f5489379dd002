#pragma once

#include "presets/listedDataCore.h"
#include "transfer/paramData.h"

// One material of the parameter library: its thickness and the engrave and
// cut values for one machine model.
class MaterialListedData : public ListedDataCore
{
public:
    MaterialListedData(const QString &name, const QString &tag, double thick);

    // Speed, laser power and passes of both rows from the element's
    // "Parameter"; colour and use of the rows stay as constructed.
    void setData(const QJsonObject &element) override;
    int dataType() const override;

    // The cut row for any non-zero type, else the engrave row.
    ParamData param(PARAM_USE_TYPE type) const;

    double thick = 0.0;
    ParamData engraveParam;
    ParamData cutParam;
};
