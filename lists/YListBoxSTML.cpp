// The list of rich-text items.
#include "lists/YListBoxTImpl.h"

template class YListBoxT<YList<YSTMLListBoxItem<0>, 2>>;
