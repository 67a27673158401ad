#pragma once
// A value, or the reason there is none: what a reading or loading that can
// fail returns (a font file, the glyph maker's faces), in place of an
// optional beside an out-parameter for the reason.

#include <QString>

#include <optional>
#include <utility>

namespace winscreen {

template <class T> class Outcome {
public:
    Outcome(T value) // NOLINT: a value is a success
        : m_value(std::move(value)) {}
    static Outcome failure(QString reason) {
        Outcome o;
        o.m_reason = std::move(reason);
        return o;
    }
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    // Why there is no value; empty when there is one.
    const QString& reason() const { return m_reason; }

private:
    Outcome() = default;
    std::optional<T> m_value;
    QString m_reason;
};

// Done, or the reason it could not be: an action that returns no value.
template <> class Outcome<void> {
public:
    Outcome() = default; // done
    static Outcome failure(QString reason) {
        Outcome o;
        o.m_failed = true;
        o.m_reason = std::move(reason);
        return o;
    }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& reason() const { return m_reason; }

private:
    bool m_failed = false;
    QString m_reason;
};

} // namespace winscreen
