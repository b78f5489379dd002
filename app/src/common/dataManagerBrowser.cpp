// Browser-edition project import.
#include "common/dataManager.h"

int DataManager::loadBrowserProject(QString path)
{
    Q_UNUSED(path)
    return 602;
}

bool DataManager::readBrowserProjectData(const QJsonObject &obj)
{
    Q_UNUSED(obj)
    return false;
}
