#include "record/recordwriter.h"

namespace winscreen::record {

RecordWriter::RecordWriter(QString path, int lockWaitMs)
    : m_path(std::move(path))
    , m_lockWaitMs(lockWaitMs)
    , m_thread([this] { work(); }) {}

RecordWriter::~RecordWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecordWriter::post(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

QString RecordWriter::setAside() const {
    const std::lock_guard lock(m_mutex);
    return m_setAside;
}

void RecordWriter::work() {
    // Opened on this thread, used only here.
    std::unique_ptr<Record> record;
    QString fault;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_jobs.empty()) return; // ending, and nothing left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A record that would not open (another program held it) is tried
        // again by the next job.
        if (!record) {
            Record::Opened o = Record::open(m_path, m_lockWaitMs);
            record = std::move(o.record);
            fault = o.fault;
            if (!o.setAside.isEmpty()) {
                const std::lock_guard lock(m_mutex);
                m_setAside = o.setAside;
            }
        }
        job(record.get(), record ? QString() : fault);
    }
}

} // namespace winscreen::record
