#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <atomic>

class ProcessTimeCalculateBehavior;
class QThread;

// Owner of the estimation thread. The caller marks it busy before a request;
// requests made while busy leave one re-run pending, announced once the
// running estimate has finished.
class ProcessTimeCalculator : public QObject
{
    Q_OBJECT

public:
    ProcessTimeCalculator();
    ~ProcessTimeCalculator() override;

    void calculate(QString gcode);
    // The job text in groups of pieces: every piece of every group in order,
    // joined with line feeds. The estimation thread reads them as they are,
    // so the caller's part does not grow with the job.
    void calculate(QList<QStringList> groups);

    // Hands the memory freed by then back to the system once the estimate
    // under way, if any, is done: it holds the lines of its job until then,
    // past a clear of the project that hands back the rest.
    void handBackFreedMemory();

    bool isCalculating() const;
    void setCalculating(bool value);
    bool hasUpdateRequest() const;
    void setUpdateRequest(bool value);

signals:
    void calcurateStart(QString);
    void calcurateStart(QList<QStringList>);
    // The same estimate twice: in whole seconds, then as a time of day, which
    // wraps after 24 hours.
    void estimateFinished(int seconds);
    void calcurateFinished(QTime);
    // The estimate ended without a result: its text did not fit in memory.
    void estimateFailed();
    void callRecalcurateRequest();

public slots:
    void onCalculateFinished(int seconds);
    void onCalculateFailed();

private:
    // A re-run asked for while the estimate ran is announced, once.
    void announceRerun();

    std::atomic<bool> calculating{false};
    std::atomic<bool> updateRequest{false};
    QThread *thread = nullptr;
    ProcessTimeCalculateBehavior *behavior = nullptr;
};
