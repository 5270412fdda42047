/*
 * Shows the licence text from the payload and lets one check box decide whether the wizard may go
 * on. The text is read before this constructor makes its controls, so a read that throws ends it
 * early. A click on the box goes to the base page's OnOptionClick, while CanGoNext looks at the
 * box itself.
 */
#include "setupui/YLicenceSetupPage.h"

#include "app/YPayloadEntry.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "ui/YLayoutSide.h"

YLicenceSetupPage::YLicenceSetupPage(YSetupWindow* window, const YString& name, YXMLItem& element)
    : YSetupPage(window, name)
{
    // Checked to its end first: a damaged licence is a damaged payload, never garbled terms.
    const YString terms = YReadPayloadEntry(window->GetLibrary(), &element)->ReadAllText(true);

    auto* header = new YStaticHeader(
        this, "header",
        YTranslate("Please read the following Licence Agreement. Use the scrollbar to view the rest "
                   "of the agreement."));
    (new YLayoutTop(this))->AddControl(header);

    m_terms = new YMultiLineEdit(this, "licenceedit", terms);
    m_terms->SetReadOnly(true);
    SetOverlayControl(m_terms);

    // The test is for presence: an "agreetext" that is there but empty is kept, not replaced by
    // the default.
    const YString agreeText = element.HasAttribute("agreetext")
                                  ? element.GetAttribute("agreetext", YString())
                                  : YTranslate("I agree to the licence terms.");
    m_agreement = new YCheckBox(this, "licenceagree", YContentDataRef(agreeText, kSingleLineText),
                                nullptr, 0);
    m_agreement->GetNotifyEvent().Connect(this, &YSetupPage::OnOptionClick);
    (new YLayoutBottom(this))->AddControl(m_agreement);
}

int YLicenceSetupPage::CanGoNext()
{
    // The box starts at 0, and any state but 1 counts as not agreed.
    return m_agreement->GetCheck() == 1 ? 1 : 0;
}
