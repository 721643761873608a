#pragma once

#include <QCoreApplication>

#include <memory>

/// The one way the programs make a singleton: created on first use, and
/// destroyed with the application object when one exists (widgets and
/// timers must go before it does), else at exit. reset() destroys it at
/// once, so that the next instance() makes a new one: the seam for tests.
///
/// A class with a private constructor names Singleton<itself> its friend.
template<typename T>
class Singleton
{
public:
    static T &instance()
    {
        std::unique_ptr<T> &held = slot();
        if (!held) {
            held.reset(new T);
            if (QCoreApplication::instance())
                qAddPostRoutine(&Singleton::reset);
        }
        return *held;
    }

    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T> &slot()
    {
        static std::unique_ptr<T> held;
        return held;
    }
};
