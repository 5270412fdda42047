#include "app/YInstallRecord.h"

#include "app/YFileProcessor.h"
#include "app/YSetupDefinition.h"
#include "io/files/YFileSystem.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformClock.h"

void YInstallRecord::Plan(const std::vector<YPlannedTarget>& targets)
{
    std::unordered_map<const YXMLItem*, int> places;
    std::unordered_map<const YXMLItem*, bool> taken;
    for (const YPlannedTarget& target : targets) {
        ++places[target.file];
        // A kept file (a folder that is not rewritable) is never touched, by either side.
        if (target.rewritable && YFileExists(target.path))
            taken[target.file] = true;
    }
    m_pending.clear();
    for (const auto& [file, count] : places)
        if (taken.count(file))
            m_pending[file] = count;
}

void YInstallRecord::Save()
{
    m_lastSave = YPlatformMilliseconds();
    m_unsaved = false;
    if (m_pending.empty()) {
        YSaveSetupState(m_root, m_path, kYSetupStateMode);
        return;
    }
    YXMLItem copy;
    copy.Assign(m_root);
    Prune(m_root, copy);
    YSaveSetupState(copy, m_path, kYSetupStateMode);
}

void YInstallRecord::Written(YXMLItem* file)
{
    const auto found = m_pending.find(file);
    if (found == m_pending.end())
        return;
    if (--found->second > 0)
        return;
    m_pending.erase(found);
    m_unsaved = true;
    if (YPlatformMilliseconds() - m_lastSave >= kSaveIntervalMilliseconds)
        Save();
}

void YInstallRecord::Prune(const YXMLItem& original, YXMLItem& copy) const
{
    // The copy has the original's shape: children pair up by position.
    for (int i = original.GetChildCount() - 1; i >= 0; --i) {
        const YXMLItem* child = original.GetChild(i);
        if (m_pending.count(child))
            copy.GetChild(i)->Remove();
        else if (child->GetChildCount() > 0)
            Prune(*child, *copy.GetChild(i));
    }
}
