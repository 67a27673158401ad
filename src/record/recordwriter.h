#pragma once
// The record on a thread of its own: a run's lines hand it their rows as
// they end, and a window its questions, and none of them waits on the disk
// or on another program's lock. Jobs run in the order they are posted.

#include "record/record.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace winscreen::record {

class RecordWriter {
public:
    // The record at path, opened on the writer's thread by its first job.
    explicit RecordWriter(QString path, int lockWaitMs = LockWaitMs);
    // Every job posted is done before the record is closed.
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // A job on the writer's thread: the record, or null with why it could
    // not be opened.
    using Job = std::function<void(Record* record, const QString& fault)>;
    void post(Job job);
    // A job whose answer the caller waits for (the command line, which has
    // nothing else to do meanwhile); what it throws is thrown here.
    template <class F> auto call(F f) -> decltype(f(nullptr, QString())) {
        using R = decltype(f(nullptr, QString()));
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> answer = promise->get_future();
        post([promise, f = std::move(f)](Record* record, const QString& fault) mutable {
            // What the job throws is thrown again on the caller's thread.
            try {
                if constexpr (std::is_void_v<R>) {
                    f(record, fault);
                    promise->set_value();
                } else {
                    promise->set_value(f(record, fault));
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return answer.get();
    }
    // Waits until every job posted so far is done.
    void flush() {
        call([](Record*, const QString&) {});
    }

    QString path() const { return m_path; }
    // After the first job: the damaged file set aside when the record was
    // opened, if one was.
    QString setAside() const;

private:
    void work();

    const QString m_path;
    const int m_lockWaitMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs; // guarded by m_mutex
    bool m_ending = false;  // guarded by m_mutex
    QString m_setAside;     // guarded by m_mutex
    std::thread m_thread;
};

} // namespace winscreen::record
