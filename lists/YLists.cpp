/*
 * Calls the registration functions of the list controls, dialogs and popup services one after
 * another; YMenu has no call of its own, because menus are built by code or by the menu bar.
 */
#include "lists/YLists.h"

#include "lists/YComboEdit.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "lists/YFileSelector.h"
#include "lists/YListBox.h"
#include "lists/YMenu.h"
#include "lists/YMenuBar.h"
#include "lists/YPopupServicesImpl.h"
#include "lists/YTreeControl.h"
#include "lists/dialogs/YDialogs.h"

void YRegisterLists()
{
    YRegisterListBox();
    YRegisterTreeControl();
    YRegisterDirectoryTree();
    YRegisterFileListBox();
    YRegisterFileSelector();
    YRegisterMenuBar();
    YRegisterDialogs();
    YRegisterPopupServices();
    YRegisterComboEdit();
}
