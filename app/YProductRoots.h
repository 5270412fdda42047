#pragma once
// YProductRoots: the folders that are a product's own by its record ("setup.state"): the main
// path and the chosen directories, their macros expanded as at the installation, and for each
// destination the folder its definition names. Only there does a later run of the product
// (its uninstallation, an update) delete what it finds of the installation's.
#include "app/YPathMacros.h"
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>
#include <vector>

class YProductRoots {
public:
    // A directory of the state that cannot be read is left out.
    YProductRoots(YXMLItem& state, const YString& mainPath);

    // The main path and the chosen directories.
    const std::vector<YString>& GetRoots() const noexcept { return m_roots; }
    // Whether folder is a destination of the product: absolute, and at or below a root or the
    // folder destination names, or the folder above that one when its last name has a '.' (an
    // update's "removelastfilefrompath" moves the place there).
    bool Holds(const YString& folder, const YString& destination) const;
    // The folders that are the product's own: the main path, the chosen directories and made, the
    // folders its runs made.
    std::vector<YString> GetOwnFolders(const std::vector<YString>& made) const;

private:
    YPathMacros m_macros;
    std::vector<YString> m_roots;
};

// Where a product's folders may be by its record, as the folders its runs made are bounded
// (YProductFolders): roots, at or below which a folder is the product's (the main path, the chosen
// directories and every enabled destination's "currentpath"), and places, the folders its
// shortcuts use. What cannot be read is left out.
struct YProductPlaces {
    std::vector<YString> roots;
    std::vector<YString> places;
};
YProductPlaces YGetProductPlaces(YXMLItem& state, const YString& mainPath, int32_t adminRights);
// The files a product's record (or the definition a run installs) names: the installed copy and
// the record in the main path, every file its enabled destinations get and the files of its
// shortcuts. Their temporaries are the product's (YInstallFolders::AddOwnFiles). What cannot be
// read is left out.
std::vector<YString> YGetProductFiles(YXMLItem& state, const YString& mainPath,
                                      int32_t adminRights);

// A product's places as a run that removes what it finds there takes them (the uninstallation, and
// the sweep of what a killed run left): a destination outside the product (not absolute, or not
// held by roots, YProductRoots::Holds) and those of components the uninstallation leaves
// ("uninstall" 0) are taken out of state (disabled) and listed in left, outside counting those of
// the former that are there (or cannot be told: not absolute); places holds the roots, then the
// other destinations; shortcutFolders the folders of the product's shortcuts.
struct YRemovalPlaces {
    std::vector<YString> left;
    std::vector<YString> places;
    std::vector<YString> shortcutFolders;
    int outside = 0;
};
YRemovalPlaces YTakeRemovalPlaces(YXMLItem& state, const YProductRoots& roots, int32_t adminRights);
