#pragma once
// The lists library's popup services for the controls below it: YMenu rows, YShowError and the
// text prompt. YRegisterLists registers them.
void YRegisterPopupServices();
