// The list of text items.
#include "lists/YListBoxTImpl.h"

template class YListBoxT<YList<YStringListBoxItem, 2>>;
