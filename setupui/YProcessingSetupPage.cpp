#include "setupui/YProcessingSetupPage.h"

#include "app/YExitStatus.h"
#include "app/YInstallFolders.h"
#include "app/YPathMacros.h"
#include "app/YSetupDefinition.h"
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "controls/YScroller.h"
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/files/YFileSystem.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformFiles.h"
#include "setupui/YDirectorySetupPage.h"
#include "setupui/YInfoSetupPage.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <vector>

YProcessingSetupPage::YProcessingSetupPage(YSetupWindow* window, const YString& name)
    : YSetupPage(window, name)
{
    auto* header = new YStaticHeader(this, "header",
                                     YTranslate("Setup is now installing the software, please wait."));
    (new YLayoutTop(this))->AddControl(header);
    auto* grid = new YLayoutGrid(this, 2, 0);

    m_info = new YStatic(this, "Info", YContentDataRef(YString(), kSingleLineText), false);
    AddLabel(YContentDataRef(YTranslate("Actually performing"), kSingleLineText), m_info);
    m_info->SetFont(int(YStdFont::Bold));
    m_fileInfo = new YStatic(this, "FileInfo", YContentDataRef(YString(), kSingleLineText), false);
    AddLabel(YContentDataRef(YString(), kSingleLineText), m_fileInfo);

    auto* space = new YContainer(this, "space");
    space->SetLayoutRatio(0, 0);
    space->SetMinimalClientSizeField({space->GetMinimalClientSizeField().width, 24});
    grid->AddControlNoSpace(space);
    grid->NextCell();

    m_totalProgress = new YProgressBar(this, "TotalProgess", 0, 100);
    AddLabel(YContentDataRef(YTranslate("Total progress"), kSingleLineText), m_totalProgress);
    m_opProgress = new YProgressBar(this, "OpProgress", 0, 100);
    AddLabel(YContentDataRef(YTranslate("File progress"), kSingleLineText), m_opProgress);
    m_infoContent = m_info;
    m_fileInfoContent = m_fileInfo;

    m_thread.SetProcessor(YGetWindows());
    m_thread.GetFinishedEvent().Connect(this, &YProcessingSetupPage::OnInstallFinished);
    m_mainPath = YGetSystemPath(Y_PATH_DATA);
}

YProcessingSetupPage::~YProcessingSetupPage()
{
    StopInstallation();
}

YSetupWizardContext& YProcessingSetupPage::GetWizard()
{
    return GetSetupWindow();
}

int YProcessingSetupPage::OnActivate(int)
{
    YSetupWindow& window = GetSetupWindow();
    // Every path is read first: a definition without one goes to the error page untouched. The
    // folders of the directory page's rows in use are checked first; one that cannot be made
    // sends the user back to choose another, before anything is installed. The installation
    // makes them, under the product's lock, and records them.
    m_chosenFolderFailed = false;
    const YSetupDefinition definition(window.GetDefinition());
    for (const YDefinitionDirectory& directory : definition.GetDirectories())
        static_cast<void>(directory.GetPath());
    std::vector<YString> chosen;
    for (YSetupPage* page : window.GetPages())
        if (auto* directories = dynamic_cast<YDirectorySetupPage*>(page))
            for (const YDirectorySetupPage::Row& row : directories->GetRows()) {
                const YString path = row.element->GetRequiredAttribute("path");
                if (row.edit->IsEnabled() && path.Find(u'{') < 0)
                    chosen.push_back(path);
            }
    for (const YString& path : chosen) {
        if (const int error = YPlatformCheckCreatable(YToSystemText(path))) {
            m_chosenFolderFailed = true;
            throw YChosenFolderRefusal("Could not create path \"{0}\".", error, path);
        }
    }
    // Directories the page never showed are passed over; without any, the product still gets a
    // folder of its own for the installed copy and its state.
    m_mainPath = YAddDirectoryMacros(window);
    // The record of the folders the run makes is filled by the thread; the definition's own
    // elements do not change under the pages that read them.
    YWriteCreatedFolders(window.GetDefinition(), {});
    m_thread.SetPage(this);
    m_thread.Start();
    m_started = true;
    return 0;
}

void YProcessingSetupPage::OnLeave()
{
    StopInstallation();
}

void YProcessingSetupPage::StopInstallation()
{
    m_thread.GetFinishedEvent().DisconnectTarget(this);
    m_thread.GetFinishedEvent().CancelPending();
    m_thread.SignalStop();
    YWaitForThreadEnd(m_thread);
}

bool YProcessingSetupPage::FinishWithoutDisplay(const YDisplayLost& lost)
{
    if (!m_started)
        return false;
    // A wait for another run ends here, as Exit ends it; once the thread has the product's lock
    // it installs to its end.
    StopInstallation();
    if (m_thread.IsCancelled())
        return false;
    const YString& error = m_thread.GetErrorText();
    YTellWithoutDisplay(lost, error.IsEmpty() ? YTranslate("The installation has been completed.")
                                              : error);
    return true;
}

void YProcessingSetupPage::Exit()
{
    // Only a wait for another run can be left. Stopped, the thread ends the wait at its next
    // look; one that took the lock meanwhile installs to its end.
    if (!m_waiting.IsWaiting() || !ConfirmExit() || !m_waiting.IsWaiting())
        return;
    m_thread.SignalStop();
}

void YProcessingSetupPage::OnInstallFinished(YEventTarget* target, const YOnThreadNotifyParams*)
{
    static_cast<YProcessingSetupPage*>(target)->OnFinished();
}

void YProcessingSetupPage::OnFinished()
{
    YCatchAll("YProcessingSetupPage::OnInstallFinished", [this] {
        // The thread has raised its end as its last step: this only forgets it.
        YWaitForThreadEnd(m_thread);
        YSetupWindow& window = GetSetupWindow();
        const YString error = m_thread.GetErrorText();
        if (m_thread.IsCancelled()) {
            YReportExitStatus(YExitStatus::kAborted);
            SetVisible(false);
            if (YInfoSetupPage* abort = window.GetAbortPage())
                abort->Activate(0);
            return;
        }
        if (!error.IsEmpty()) {
            YReportExitStatus(YExitStatus::kFailed);
            YShowError(YContentDataRef(error, kMultiLineText), this, YString());
            SetVisible(false);
            if (YInfoSetupPage* errorPage = window.GetErrorPage())
                errorPage->Activate(0);
            return;
        }
        SetVisible(false);
        if (YSetupPage* next = GetNextPage())
            next->Activate(0);
        else
            window.CloseWizard(1);
    });
}
