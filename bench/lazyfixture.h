#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

// A fixture made by the first benchmark that needs it and kept for the
// others, so that a filter running some benchmarks makes only what they use.
// Fixture has bool setUp(QString *error).
template<typename Fixture>
class LazyFixture
{
public:
    // The fixture, made now if it is not yet; null, with run skipped for the
    // reason, when it could not be made.
    Fixture *get(benchmark::State &run)
    {
        if (!m_fixture && m_error.isEmpty()) {
            auto made = std::make_unique<Fixture>();
            if (made->setUp(&m_error))
                m_fixture = std::move(made);
        }
        if (!m_fixture)
            run.SkipWithError(qPrintable(m_error));
        return m_fixture.get();
    }

    // Deletes it, windows included; called while the application object
    // still exists.
    void release() { m_fixture.reset(); }

private:
    std::unique_ptr<Fixture> m_fixture;
    QString m_error;
};
