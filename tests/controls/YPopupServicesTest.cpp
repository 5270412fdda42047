// The registry of the popup services: nothing registered is a clear failure, a registration
// nests and restores the one before it.
#include "controls/YPopupServices.h"
#include "tests/controls/YPopupServicesFake.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

namespace {

TEST(YPopupServicesTest, UnregisteredServicesFailWithTheServiceName)
{
    YPopupServices* before = YSetPopupServices(nullptr);
    EXPECT_YEXCEPTION(YGetPopupServices(), "Service \"YPopupServices\" is not implemented.", 1);
    YSetPopupServices(before);
}

TEST(YPopupServicesTest, RegistrationsNestAndRestore)
{
    YPopupServices* before = YSetPopupServices(nullptr);
    {
        YPopupServicesFake outer;
        EXPECT_EQ(&YGetPopupServices(), &outer);
        {
            YPopupServicesFake inner;
            EXPECT_EQ(&YGetPopupServices(), &inner);
        }
        EXPECT_EQ(&YGetPopupServices(), &outer);
    }
    EXPECT_EQ(YSetPopupServices(before), nullptr);
}

} // namespace
