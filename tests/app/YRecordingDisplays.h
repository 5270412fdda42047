#pragma once
// Recording stand-ins for a window's progress bars and text lines: every call goes into one log
// shared by all of them, so the order across controls shows.
#include "app/YProgressDisplay.h"
#include "tests/app/YAppTestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using YDisplayLog = std::vector<std::string>;

inline std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Lines "<name> <minimum>..<maximum> = <value>" and "<name> += <delta>".
class YRecordingProgress : public YProgressDisplay {
public:
    YRecordingProgress(std::string name, YDisplayLog& log) : m_name(std::move(name)), m_log(log) {}

    void SetRange(double minimum, double maximum, double value) override
    {
        m_log.push_back(m_name + " " + Number(minimum) + ".." + Number(maximum) + " = "
                        + Number(value));
    }
    void AddValue(double delta) override { m_log.push_back(m_name + " += " + Number(delta)); }

private:
    std::string m_name;
    YDisplayLog& m_log;
};

// Lines "<name>: <text>", followed by what the probe says, when one is set, at that moment.
class YRecordingStatus : public YStatusDisplay {
public:
    YRecordingStatus(std::string name, YDisplayLog& log) : m_name(std::move(name)), m_log(log) {}

    void SetText(const YString& text) override
    {
        m_log.push_back(m_name + ": " + Utf8(text) + (probe ? probe() : ""));
    }

    std::function<std::string()> probe;

private:
    std::string m_name;
    YDisplayLog& m_log;
};
