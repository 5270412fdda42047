#pragma once
// Forward declarations of the event classes, for headers that only name them (members by pointer,
// parameters by reference). The events themselves are in core/YEvent.h and core/YCallback.h.

class YEventTarget;
class YEventProcessor;
class YEventBase;
struct YOnNotifyParams;
struct YOnStringParams;
struct YOnClickParams;
struct YOnMenuParams;
template <class ItemPointer> struct YOnItemParams;

// Records of plain events carry nothing before the target.
struct YHandlerNoAdditionals {};

template <class Params, class Additionals = YHandlerNoAdditionals> class YEvent;
template <class Params, class Additionals = YHandlerNoAdditionals> class YCallback;
