#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The estimator's worker: lives in the estimation thread and runs one estimate
// per request, in the order the requests arrive.
class ProcessTimeCalculateBehavior : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void processStart(QString gcode);
    // Every piece of every group in order, joined with line feeds.
    void processStart(QList<QStringList> groups);

signals:
    // Whole seconds: a time of day would wrap after 24 hours.
    void processFinished(int seconds);
    // The text did not fit in memory, or in one string: there is no estimate.
    void processFailed();

private:
    void report(std::optional<int> seconds);
};
