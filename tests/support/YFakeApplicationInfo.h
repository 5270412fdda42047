#pragma once
// Test helper: the application of the GUI singleton, living in a temporary folder.
#include "tests/support/YTestSandbox.h"
#include "ui/YApplicationInfo.h"

#include <filesystem>

class YFakeApplicationInfo : public YApplicationInfo {
public:
    YString GetModuleName() override { return moduleName; }
    YString GetModuleFileName() override
    {
        return YString::FromBytes(m_sandbox.Path("ytest").c_str());
    }
    YString GetDataDirectory() override
    {
        if (!dataDirectory.IsEmpty())
            return dataDirectory;
        std::filesystem::create_directories(m_sandbox.Path("data"));
        return YString::FromBytes(m_sandbox.Path("data").c_str());
    }
    YResourceLibrary* GetBuiltInResources() override { return builtInResources; }

    YResourceLibrary* builtInResources = nullptr;  // not owned
    YString moduleName = "ytest";
    // When set, the data directory instead of the sandbox's "data" (not created here).
    YString dataDirectory;

private:
    YTestSandbox m_sandbox;
};
