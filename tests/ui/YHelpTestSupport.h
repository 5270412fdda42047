#pragma once
// Test helpers of context help and the documentation tools: a recording stand-in for the help
// viewer, file dialog and error box, and a control that describes its class the way the
// controls above this library do.
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/ui/YContentTestSupport.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YHelpDialogs.h"
#include "ui/YWindows.h"

#include <functional>
#include <string>
#include <vector>

class YFakeHelpDialogs : public YHelpDialogs {
public:
    struct Viewer {
        std::string parsed;  // the STML the document was given, or empty
        std::string text;    // the plain text of a text content
        YControl* owner = nullptr;
        std::string caption;
        int32_t cursorOverride = 0;  // the program's cursor override while it was open
    };
    struct Question {
        YControl* owner;
        std::string stateId, title, directory;
        std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    };

    YFakeHelpDialogs() { m_previous = YSetHelpDialogs(this); }
    ~YFakeHelpDialogs() override { YSetHelpDialogs(m_previous); }

    void ShowHelpViewer(const YContentDataRef& content, YControl* owner,
                        const YString& caption) override
    {
        Viewer viewer;
        if (auto* document = dynamic_cast<YFakeDocument*>(content->GetDocument()))
            viewer.parsed = document->parsed;
        else
            viewer.text = YToSystemText(content.GetText());
        viewer.owner = owner;
        viewer.caption = YToSystemText(caption);
        if (YWindows* windows = YGetWindows())
            viewer.cursorOverride = windows->GetCursorOverride();
        viewers.push_back(viewer);
    }
    bool AskSavePath(YControl* owner, const YString& stateId, const YString& title,
                     const YFileFilterList& filters, const YString& directory,
                     YString& path) override
    {
        Question question{owner, YToSystemText(stateId), YToSystemText(title),
                          YToSystemText(directory), {}};
        for (const YFileFilter* filter : filters) {
            std::vector<std::string> extensions;
            for (const YString& extension : filter->extensions)
                extensions.push_back(YToSystemText(extension));
            question.filters.emplace_back(YToSystemText(filter->caption), extensions);
        }
        questions.push_back(question);
        if (answer.empty())
            return false;
        path = YString::FromBytes(answer.c_str());
        return true;
    }
    void ShowError(const YString& message, YControl*) override
    {
        errors.push_back(YToSystemText(message));
    }

    std::vector<Viewer> viewers;
    std::vector<Question> questions;
    std::vector<std::string> errors;
    std::string answer;  // the file AskSavePath chooses; empty: cancelled

private:
    YHelpDialogs* m_previous = nullptr;
};

// A control with a help text that describes its class: a display name, a description and usage
// lines, as the edits, trackers and lists do.
class YDescribedControl : public YControl {
public:
    YDescribedControl(YControl* parent, const char* name, const char* help,
                      const char* className = nullptr, const char* description = nullptr,
                      std::vector<const char*> lines = {})
        : YControl(parent, name), m_className(className), m_description(description),
          m_lines(std::move(lines))
    {
        SetHelp(help);
    }
    void WriteHelp(YXMLItem& item) override
    {
        YControl::WriteHelp(item);
        if (m_className)
            item.SetAttribute("controlname", m_className);
        if (m_description)
            item.SetAttribute("control", m_description);
        for (const char* line : m_lines)
            item.AddSubItem("controlitem")->text = line;
    }
    bool HasHelpContent() override { return m_className != nullptr; }

private:
    const char* m_className;
    const char* m_description;
    std::vector<const char*> m_lines;
};
