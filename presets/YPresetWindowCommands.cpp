// The preset window's commands, the name prompt of new presets and the row of a named preset.
// Every command works on the window's document and writes it back after the change; a command
// that fails shows why and leaves the change made before the failure in memory.
#include "controls/YButton.h"
#include "core/YCharFilter.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/xml/YXMLItem.h"
#include "lists/YListBox.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "presets/YPresetTree.h"
#include "presets/YPresetWindow.h"
#include "ui/YControlContent.h"

#include <optional>

namespace {

YContentDataRef Message(const char* text)
{
    return YContentDataRef(YTranslate(text), kSingleLineText);
}

} // namespace

template <class Command> void YPresetWindowBase::RunCommand(const char* name, Command command)
{
    YCatchAll(name, command, [this](const YException& e) {
        YShowError(YContentDataRef(e.message, kSingleLineText), this, YString());
    });
}

bool YPresetWindowBase::AskText(const char* prompt, YString& text)
{
    return YAskForText(Message(prompt), text, true, this, YString(), YCharFilter::theAllFilter,
                       false);
}

bool YPresetWindowBase::Confirm(const char* question)
{
    return YAskQuestion(Message(question), this, true, YString());
}

void YPresetWindowBase::OnLoad()
{
    RunCommand("YPresetWindowBase::OnLoad", [this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset)
            return;
        m_target->ApplyPreset(preset, this);
        SetCurrentPreset(preset);
    });
}

void YPresetWindowBase::OnSave()
{
    RunCommand("YPresetWindowBase::OnSave", [this] {
        YPresetTree* folder = SelectedFolder();
        if (!folder)
            return;
        // The target writes into a preset of its own; only a finished one joins the document,
        // so a cancelled prompt or a failing target leaves no trace.
        YXMLItem fresh;
        fresh.name = "preset";
        if (!m_target->SavePreset(&fresh, RowCount(), this, false))
            return;
        YXMLItem* preset = folder->folder->AddSubItem("preset");
        preset->Assign(fresh);
        Refresh();
        SavePresets();
        SetCurrentPreset(preset);
        Close(int(YModalValue::Cancel));
    });
}

void YPresetWindowBase::OnReplace()
{
    RunCommand("YPresetWindowBase::OnReplace", [this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset || !Confirm("Are you sure you want to replace selected preset?"))
            return;
        // The old preset's attributes but the packed form, for the target to overwrite; it takes
        // the old one's place only once the target is done.
        YXMLItem fresh;
        fresh.name = preset->name;
        for (const YAttribute* attribute : preset->GetAttributes())
            if (YString::CompareNoCase(attribute->name, "compressed") != 0)
                fresh.SetAttribute(attribute->name, attribute->value);
        if (!m_target->SavePreset(&fresh, RowCount(), this, true))
            return;
        preset->Assign(fresh);
        Refresh();
        SavePresets();
        SetCurrentPreset(preset);
        Close(int(YModalValue::Cancel));
    });
}

void YPresetWindowBase::OnNewFolder()
{
    RunCommand("YPresetWindowBase::OnNewFolder", [this] {
        YPresetTree* node = SelectedFolder();
        if (!node)
            return;
        YString name = YTranslate("New folder ");
        if (!AskText("Enter name of the new folder", name))
            return;
        YXMLItem* element = node->folder->AddSubItem("Directory");
        element->SetAttribute("Name", name);
        auto* child = new YPresetTree;
        child->name = name;
        child->folder = element;
        node->AppendChild(child);
        // The tree shows the change before the save, which may fail.
        m_tree->SetSelected(child, false);
        m_tree->Refresh();
        Refresh();
        SavePresets();
    });
}

void YPresetWindowBase::OnRenameFolder()
{
    RunCommand("YPresetWindowBase::OnRenameFolder", [this] {
        YPresetTree* node = SelectedFolder();
        // The root stands for the document itself.
        if (!node || node == m_root)
            return;
        YString name = node->name;
        if (!AskText("Enter new name of the folder", name))
            return;
        node->folder->SetAttribute("Name", name);
        node->name = name;
        m_tree->Refresh();
        Refresh();
        SavePresets();
    });
}

void YPresetWindowBase::OnDeleteFolder()
{
    RunCommand("YPresetWindowBase::OnDeleteFolder", [this] {
        YPresetTree* node = SelectedFolder();
        // Deleting the root would take the document's root element with it.
        if (!node || node == m_root ||
            !Confirm("Are you sure you want to delete selected folder including all presets and "
                     "subfolders?"))
            return;
        YPresetTree* parent = node->parent;
        YXMLItem* element = node->folder;
        m_pendingPreset = nullptr;
        m_tree->RemoveItem(node, false);
        element->Remove();
        m_tree->SetSelected(parent, false);
        m_tree->Refresh();
        Refresh();
        SavePresets();
    });
}

void YPresetWindowBase::OnDeletePreset()
{
    RunCommand("YPresetWindowBase::OnDeletePreset", [this] {
        YXMLItem* preset = SelectedPreset();
        if (!SelectedFolder() || !preset || !Confirm("Are you sure you want to delete selected preset?"))
            return;
        const int row = m_list->GetSelected();
        m_pendingPreset = nullptr;
        preset->Remove();
        m_rowPresets.clear();
        m_list->SetSelected(row, false);
        Refresh();
        SavePresets();
    });
}

bool YAskPresetName(YXMLItem* preset, int count, YControl* parent, bool replace)
{
    if (replace)
        return true;
    YString name = YTranslate("Preset ") + YString::FromInt(count + 1);
    do {
        if (!YAskForText(Message("Enter name of the new preset"), name, true, parent, YString(),
                         YCharFilter::theAllFilter, false))
            return false;
    } while (name.IsEmpty());
    preset->SetAttribute("name", name);
    return true;
}

bool YGetPresetContent(YXMLItem* preset, YContentDataRef& content, YControl*)
{
    if (!preset->HasAttribute("name"))
        return false;
    const YString name = preset->GetCachedAttribute();
    content = YContentDataRef(name.IsEmpty() ? YString("Unnamed preset") : name, kSingleLineText);
    return true;
}

namespace {

// A folder without "Name" would lock the window out of its own file: the tree cannot be built.
void CheckFolderNames(const YXMLItem& element)
{
    for (const YXMLItem* child : element.GetChildren()) {
        if (YString::CompareNoCase(child->name, "Directory") == 0)
            child->GetRequiredAttribute("Name");
        if (YString::CompareNoCase(child->name, "preset") != 0)
            CheckFolderNames(*child);
    }
}

// The preset folder file to export to or import from, chosen in the file dialog; false when
// the user cancelled. Both commands share the dialog's remembered folder and name.
bool ChoosePresetFolderFile(YControl* owner, const char* title, int mode, YString& path)
{
    YFileFilterList filters;
    filters.Add(new YFileFilter(YTranslate("Preset directories"), YString("ypresets")));
    YFileDialog dialog(YString("ExportPresets"), YTranslate(title), &filters, mode, nullptr);
    if (dialog.ShowModal(owner) != 1)
        return false;
    path = dialog.GetPath();
    return true;
}

} // namespace

void YPresetWindowBase::OnExport()
{
    RunCommand("YPresetWindowBase::OnExport", [this] {
        YString path;
        if (SelectedFolder() &&
            ChoosePresetFolderFile(this, "Export preset directory", YFileDialog::Save, path))
            ExportFolder(path);
    });
}

void YPresetWindowBase::OnImport()
{
    RunCommand("YPresetWindowBase::OnImport", [this] {
        YString path;
        if (SelectedFolder() &&
            ChoosePresetFolderFile(this, "Import preset directory", YFileDialog::Load, path))
            ImportFolder(path);
    });
}

void YPresetWindowBase::ExportFolder(const YString& path)
{
    RunCommand("YPresetWindowBase::ExportFolder", [&] {
        YPresetTree* folder = SelectedFolder();
        if (!folder)
            return;
        folder->folder->SaveToFile(path, false, "utf-8");
    });
}

void YPresetWindowBase::ImportFolder(const YString& path)
{
    RunCommand("YPresetWindowBase::ImportFolder", [&] {
        YPresetTree* folder = SelectedFolder();
        if (!folder)
            return;
        YXMLItem imported;
        imported.LoadFromFile(path);
        CheckFolderNames(imported);
        YXMLItem* element = folder->folder;
        {
            // Placed below the folder the file may nest too deep: found out before anything goes.
            YXMLItem probe;
            probe.CopyChildren(imported, nullptr, element->GetDepth());
        }
        if (!Confirm("This function will replace remove all presets in selected directory and "
                     "replace them with presets loaded from the file. Are you sure you want to "
                     "continue?"))
            return;
        m_pendingPreset = nullptr;
        // The tree and the list point into the children about to go.
        m_tree->SetSelected(m_root, false);
        while (!m_root->children.IsEmpty())
            m_tree->RemoveItem(m_root->children[0], false);
        m_rowPresets.clear();
        m_list->DeleteAllItems();
        element->DeleteChildren();
        element->CopyChildren(imported, element->parent, element->GetDepth());
        // The tree is rebuilt whether or not the save works; its failure is shown afterwards.
        std::optional<YException> saveFailure;
        try {
            SavePresets();
        } catch (const YException& e) {
            saveFailure = e;
        }
        RebuildTree();
        if (saveFailure)
            throw *saveFailure;
    });
}

void YPresetWindowBase::RebuildTree()
{
    m_tree->SetSelected(m_root, false);
    while (!m_root->children.IsEmpty())
        m_tree->RemoveItem(m_root->children[0], false);
    try {
        YPresetTree::LoadFolders(m_root, &m_document);
    } catch (const YException&) {
        m_tree->Refresh();
        Refresh();
        throw;
    }
    m_tree->Refresh();
    Refresh();
}
