// The folders that are a product's own by its record: where a later run removes what it finds of
// the installation's.
#include "app/YProductRoots.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

namespace {

// A destination is the product's at or below the folder its definition names, and at the folder
// above it when the last name has a '.': an update's "removelastfilefrompath" moves it there.
TEST(YProductRootsTest, ADestinationIsHeldWhereItsDefinitionOrAnUpdateCutPutsIt)
{
    YTestSandbox box;
    const std::string root = box.Path("root");
    auto state = ParseXML("<install><directory id=\"shared\" path=\"" + root +
                          "/var/lib/Shared\"/></install>");
    const YProductRoots roots(*state, YFromSystemText(root + "/opt/Main"));
    struct Case {
        const char* destination;
        std::string folder;
        bool held;
    };
    const Case cases[] = {
        {"{programfiles}/Q.app", root + "/opt/Q.app", true},
        {"{programfiles}/Q.app", root + "/opt/Q.app/Contents", true},
        {"{programfiles}/Q.app", root + "/opt", true},
        {"{programfiles}/Q.app", root + "/opt/./", true},
        // Only the one level a cut takes off, and only a name with a '.'.
        {"{programfiles}/Q.app", root + "/opt/Other", false},
        {"{programfiles}/Q.app", root, false},
        {"{programfiles}/Folder", root + "/opt", false},
        {"{programfiles}/Q.app/", root + "/opt", false},
        {"{programfiles}/Q.app", "opt", false},
        // The main path and the chosen directories hold whatever lies below them.
        {"{programfiles}/Folder", root + "/opt/Main/sub", true},
        {"{shared}/x.dll", root + "/var/lib/Shared", true},
        {"{shared}/x.dll", root + "/var/lib", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.folder);
        EXPECT_EQ(roots.Holds(YFromSystemText(c.folder), c.destination), c.held);
    }
}

} // namespace
