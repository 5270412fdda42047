#pragma once
// YLicenceSetupPage: the licence terms from the payload, read-only, and the agreement box that
// alone lets the user go on.
#include "setupui/YSetupWindow.h"

class YCheckBox;
class YMultiLineEdit;
class YXMLItem;

class YLicenceSetupPage : public YSetupPage {
public:
    // element: the definition's "licence" (the payload entry of the terms, "agreetext").
    YLicenceSetupPage(YSetupWindow* window, const YString& name, YXMLItem& element);

    // Next only while the agreement box is ticked.
    int CanGoNext() override;

    YCheckBox* GetAgreementBox() const noexcept { return m_agreement; }
    YMultiLineEdit* GetTermsEdit() const noexcept { return m_terms; }

private:
    YCheckBox* m_agreement = nullptr;
    YMultiLineEdit* m_terms = nullptr;
};
