/*
 * Runs job bodies on their own threads and lets the UI thread cancel, break off and wait for them.
 * A job is registered when it starts. When its thread ends, the job is unregistered on the UI
 * thread and then deletes itself. The body reaches the database through a WorkerContext, which
 * opens one connection per job on demand and publishes it under connectionLock_ so that breakOff
 * can interrupt a statement from another thread.
 */
#include "app/WorkerJob.h"

#include "app/Session.h"
#include "ui/Dialogs.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace app {

namespace {

// Jobs that have been started and whose thread has not been collected yet.
QMutex& registryMutex()
{
    static QMutex m;
    return m;
}
std::vector<WorkerJob*>& registry()
{
    static std::vector<WorkerJob*> jobs;
    return jobs;
}

void unregister(WorkerJob* job)
{
    QMutexLocker lock(&registryMutex());
    auto& jobs = registry();
    jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
}

}  // namespace

db::Connection* WorkerContext::database()
{
    // A cancelled job opens nothing more, unless it is a write that was
    // told to finish: that one does its whole work, however early the
    // cancel came, until it is broken off.
    const bool stopped = isCancelled() && job_->breaksOff_.load();
    // connectionTried_ stops a failed open from being retried within the same job; releaseDatabase
    // clears it.
    if (!connection_ && !connectionTried_ && !stopped) {
        connectionTried_ = true;
        connection_ = openWorkerConnection();
        if (connection_) {
            // The worker connection uses the write check copied from the login connection when the
            // job was created.
            connection_->setWriteCheck(job_->writeCheck_);
            const std::lock_guard lock(job_->connectionLock_);
            job_->connection_ = connection_.get();
            // A cancel while it was being opened found nothing to interrupt.
            if (isCancelled() && job_->breaksOff_.load())
                connection_->interrupt();
        }
    }
    return connection_.get();
}

void WorkerContext::releaseDatabase()
{
    {
        // The pointer is withdrawn before the connection is destroyed, so a breakOff from the UI
        // thread never reaches a freed connection.
        const std::lock_guard lock(job_->connectionLock_);
        job_->connection_ = nullptr;
    }
    connection_.reset();
    connectionTried_ = false;
}

void WorkerContext::progress(const QString& text) { emit job_->progressReported(text); }

void WorkerContext::message(const QString& text, ui::MessageKind kind) { emit job_->messageReported(text, kind); }

bool WorkerContext::isCancelled() const { return job_->isCancelled(); }

WorkerJob::WorkerJob(Body body) : body_(std::move(body))
{
    // This runs on the thread that creates the job; with no login connection, the job gets no
    // write check.
    if (const db::Connection* login = loginConnection())
        writeCheck_ = login->writeCheck();
}

WorkerJob* WorkerJob::start(Body body) { return start(std::move(body), {}); }

WorkerJob* WorkerJob::start(Body body, const std::function<void(WorkerJob*)>& connectFirst)
{
    auto* job = new WorkerJob(std::move(body));
    // connectFirst runs before the thread exists, so every receiver is connected before the body
    // can emit anything.
    if (connectFirst)
        connectFirst(job);
    job->thread_ = QThread::create([job] { job->run(); });
    // The thread object stays on this thread; its finished() arrives here
    // queued, behind every text the job reported.
    connect(job->thread_, &QThread::finished, job, &WorkerJob::onThreadFinished, Qt::QueuedConnection);
    {
        QMutexLocker lock(&registryMutex());
        // The job is registered before its thread starts, so cancelAllWorkerJobs can reach it from
        // its first statement on.
        registry().push_back(job);
    }
    job->thread_->start();
    return job;
}

WorkerJob* WorkerJob::startForPage(QWidget* page, QLabel* label, Body body)
{
    const QPointer<QWidget> pagePointer(page);
    // Through the QPointer, a message that arrives after the page is gone reaches showMessage with
    // a null parent; the label connection ends when the label is destroyed.
    return start(std::move(body), [pagePointer, label](WorkerJob* job) {
        if (label)
            connect(job, &WorkerJob::progressReported, label, &QLabel::setText, Qt::QueuedConnection);
        connect(
            job, &WorkerJob::messageReported, job,
            [pagePointer](const QString& text, ui::MessageKind kind) { ui::showMessage(pagePointer.data(), text, kind); },
            Qt::QueuedConnection);
    });
}

WorkerJob::~WorkerJob()
{
    if (thread_) {
        // This is reached only when the job is deleted before onThreadFinished has run: it
        // cancels, then blocks until the body returns.
        cancel();
        thread_->wait();
        delete thread_;
    }
    unregister(this);
}

void WorkerJob::run()
{
    WorkerContext context(this);
    try {
        body_(context);
    } catch (...) {
        // A job must not take the program down; what it reported stands.
    }
    // This runs after every body, even one that threw, so the connection is closed on the thread
    // that used it.
    context.releaseDatabase();
}

void WorkerJob::onThreadFinished()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    unregister(this);
    emit finished();
    deleteLater();
}

void WorkerJob::cancel()
{
    cancelled_.store(true);
    // Once breaking off has been set, a cancel also interrupts the running statement and runs the
    // break-off action.
    if (breaksOff_.load())
        breakOff();
}

void WorkerJob::breakOff()
{
    breaksOff_.store(true);
    const std::lock_guard lock(connectionLock_);
    brokenOff_ = true;
    if (connection_)
        connection_->interrupt();
    // The action runs while connectionLock_ is held.
    if (breakOffAction_)
        breakOffAction_();
}

BreakOffAction::BreakOffAction(WorkerContext& context, std::function<void()> action) : job_(context.job_)
{
    const std::lock_guard lock(job_->connectionLock_);
    job_->breakOffAction_ = std::move(action);
    // A break-off that came before this action was registered still runs it, at once.
    if (job_->brokenOff_ && job_->breakOffAction_)
        job_->breakOffAction_();
}

BreakOffAction::~BreakOffAction()
{
    const std::lock_guard lock(job_->connectionLock_);
    // The action is cleared when the scope ends, so a later break-off cannot run it once its
    // captures are gone.
    job_->breakOffAction_ = {};
}

bool WorkerJob::isFinished() const { return !thread_ || thread_->isFinished(); }

bool WorkerJob::wait(int msecs)
{
    if (!thread_)
        return true;
    return thread_->wait(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
}

void cancelAllWorkerJobs()
{
    QMutexLocker lock(&registryMutex());
    for (WorkerJob* job : registry())
        job->cancel();
}

bool waitForAllWorkerJobs(int msecs)
{
    const QDeadlineTimer deadline = msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs);
    std::vector<WorkerJob*> jobs;
    {
        QMutexLocker lock(&registryMutex());
        jobs = registry();
    }
    bool all = true;
    for (WorkerJob* job : jobs) {
        // All jobs share one deadline. With msecs at 5000 and a first job that takes 3000, the
        // second job gets 2000; once the time is spent, each remaining job is only checked.
        const qint64 left = deadline.isForever() ? -1 : std::max<qint64>(0, deadline.remainingTime());
        // wait comes first in the expression so every job is waited for, even after one has
        // failed.
        all = job->wait(static_cast<int>(left)) && all;
    }
    return all;
}

bool stopAllWorkerJobs(int msecs)
{
    // What an interrupted job still does (its rollback, closing its file) takes moments.
    constexpr int kAfterBreakingOffMs = 1000;
    cancelAllWorkerJobs();
    if (waitForAllWorkerJobs(msecs))
        return true;
    {
        QMutexLocker lock(&registryMutex());
        for (WorkerJob* job : registry())
            job->breakOff();
    }
    return waitForAllWorkerJobs(kAfterBreakingOffMs);
}

int runningWorkerJobCount()
{
    QMutexLocker lock(&registryMutex());
    // A job whose thread has ended but whose finished() is still queued does not count.
    return static_cast<int>(std::count_if(registry().begin(), registry().end(),
                                          [](WorkerJob* j) { return !j->isFinished(); }));
}

}  // namespace app
