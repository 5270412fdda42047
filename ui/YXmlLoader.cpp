// The registry of description creators and what this library registers in it.
#include "ui/YXmlLoader.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLocale.h"
#include "core/YThread.h"
#include "io/values/YValueEnum.h"
#include "io/values/YValueNumber.h"
#include "io/values/YValueUnits.h"
#include "io/xml/YXMLItem.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <vector>

namespace {

// Buckets stay sorted by name, compared without case and accents.
struct ByName {
    // This overload orders two creators for the sorted insert, the next one matches a creator
    // against a bare name. Both must agree with HashNoCase: names that compare equal have to hash
    // alike, or a lookup would search the wrong bucket.
    template <class C> int operator()(const C* a, const C* b) const
    {
        return YString::CompareNoCase(a->GetName(), b->GetName());
    }
    template <class C> int operator()(const C* a, const YString& key) const
    {
        return YString::CompareNoCase(a->GetName(), key);
    }
};

// The list is built on first use, so a registrar may be added while static objects of other files
// are still being constructed.
std::vector<YControl::YXmlLoader::Registrar>& Registrars()
{
    static std::vector<YControl::YXmlLoader::Registrar> registrars;
    return registrars;
}

// Refuses a name the table already holds; the refused creator is deleted when the exception
// leaves. Both tables share this through the template.
template <class Table, class C> void InsertCreator(Table& table, std::unique_ptr<C> creator)
{
    const YString& name = creator->GetName();
    if (table.Find(name.HashNoCase(), name, ByName{}))
        throw YException(YFormatter("Creator already registered ({0}).").Arg(name).GetText());
    table.Insert(name.HashNoCase(), creator.get(), ByName{});
    // Let go only after Insert has returned: until then an exception still deletes the creator.
    // The reference name points into the creator, so it must outlive both table calls.
    creator.release();
}

using Loader = YControl::YXmlLoader;

// For layouts whose constructor needs nothing but the control: Layout's default maker calls new
// T(c).
template <class T> void AddLayout(Loader& loader, const char* name)
{
    loader.Register(std::make_unique<Loader::Layout<T>>(name));
}

// A number value on its own storage with the table's start and bounds.
template <class T> std::unique_ptr<T> MakeNumber(double start, double minimum, double maximum)
{
    using V = std::remove_reference_t<decltype(std::declval<T&>().minimum)>;
    // V is the type of T's own minimum member, so the doubles of the table are converted to what
    // the value stores; for an integer type a fraction would be cut off. Each call makes new
    // storage, so two values of one type share nothing.
    return std::make_unique<T>(YValueBinding<V>::Own(V(start)), V(minimum), V(maximum));
}

// An enumeration value starts at 0 on int32_t storage, whatever enumerators E has; the element may
// change that later through Configure.
template <class E> std::unique_ptr<YValueEnum<E>> MakeEnum()
{
    return std::make_unique<YValueEnum<E>>(YValueBinding<int32_t>::Own(0));
}

// T is deduced from the maker's return type. Deduction needs a real function pointer, hence the
// plus before the lambdas below: a bare lambda would not match this parameter.
template <class T>
void AddValue(Loader& loader, const char* name, std::unique_ptr<T> (*make)())
{
    loader.RegisterValue(std::make_unique<Loader::Value<T>>(name, make));
}

// What this library owns: its layouts, the plain control and panel, and the values whose
// classes and enumerations live at or below it.
void RegisterBuiltIn(Loader& loader)
{
    // The default maker passes the control alone, so a layout built with further arguments brings
    // its own lambda, as "occupyborder" does below.
    loader.Register(std::make_unique<Loader::Layout<YLayoutGrid>>(
        "grid", [](YControl* c) { return new YLayoutGrid(c, 1, 0); }));
    AddLayout<YLayoutTop>(loader, "top");
    AddLayout<YLayoutLeft>(loader, "left");
    AddLayout<YLayoutRight>(loader, "right");
    AddLayout<YLayoutBottom>(loader, "bottom");
    AddLayout<YLayoutCorner>(loader, "corner");
    AddLayout<YLayoutVertical>(loader, "vertical");
    AddLayout<YLayoutHorizontal>(loader, "horizontal");
    AddLayout<YLayoutSwitch>(loader, "overlay");
    loader.Register(std::make_unique<Loader::Layout<YLayoutOccupyBorder>>(
        "occupyborder", [](YControl* c) { return new YLayoutOccupyBorder(c, 0, 0, 0, 0); }));

    loader.Register(std::make_unique<Loader::Control<YControl>>("control"));
    // The default maker would call new YPanel(p, YString()); the lambda is there to pass the third
    // argument.
    loader.Register(std::make_unique<Loader::Control<YPanel>>(
        "panel", [](YControl* p) { return new YPanel(p, YString(), true); }));

    // The numbers are start, minimum and maximum. They are only defaults: Value::Create runs
    // Configure with the element right after the maker. "int" and "int32" are two names for the
    // same kind of value.
    AddValue(loader, "int", +[] { return MakeNumber<YValueInt32>(0, 0, 100); });
    AddValue(loader, "int32", +[] { return MakeNumber<YValueInt32>(0, 0, 100); });
    AddValue(loader, "int64", +[] { return MakeNumber<YValueInt64>(0, 0, 100); });
    AddValue(loader, "int16", +[] { return MakeNumber<YValueInt16>(0, 0, 100); });
    AddValue(loader, "float", +[] { return MakeNumber<YValueFloat>(0.0, 0.0, 100.0); });
    AddValue(loader, "double", +[] { return MakeNumber<YValueDouble>(0.0, 0.0, 100.0); });
    // Default-constructed, so start and bounds come from the class and not from this table.
    AddValue(loader, "stepdouble",
             +[]() { return std::make_unique<YValueStepDouble>(); });
    AddValue(loader, "percents", +[] { return MakeNumber<YValuePercents>(0.0, 0.0, 1.0); });
    AddValue(loader, "signalgeneratorshape",
             +[] { return MakeNumber<YValueSignalGeneratorShape>(5.0, 0.0, 15.0); });
    AddValue(loader, "frequency",
             +[] { return MakeNumber<YValueFrequency>(1000.0, 20.0, 20000.0); });
    // The bounds are log10 20 and log10 20000.
    AddValue(loader, "frequencylog",
             +[] {
                 // The start is a logarithm too: 2.0 stands for 100, as 10 to the power of 2 is
                 // 100.
                 return MakeNumber<YValueFrequencyLog>(2.0, 1.3010299956639813,
                                                       4.301029995663981);
             });
    AddValue(loader, "frequencylinear",
             +[] { return MakeNumber<YValueFrequencyLinear>(1000.0, 20.0, 20000.0); });
    AddValue(loader, "volume", +[] { return MakeNumber<YValueVolume>(1.0, 0.0, 1.0); });
    AddValue(loader, "panorama", +[] { return MakeNumber<YValuePan>(0.0, -1.0, 1.0); });
    AddValue(loader, "pitch", +[] { return MakeNumber<YValuePitch>(1.0, 0.25, 4.0); });
    AddValue(loader, "timems", +[] { return MakeNumber<YValueTimeMS>(1.0, 0.0, 1.0); });
    // MakeEnum is an ordinary function template, so its address already has the pointer type
    // AddValue needs.
    AddValue(loader, "stdicon", &MakeEnum<YStdIcon>);
    AddValue(loader, "stdbitmap", &MakeEnum<YStdBitmap>);
    AddValue(loader, "stdcursor", &MakeEnum<YStdCursor>);
    AddValue(loader, "stdfont", &MakeEnum<YStdFont>);
    AddValue(loader, "stdcolor", &MakeEnum<YStdColor>);
    AddValue(loader, "horizontalobjectlayout", &MakeEnum<YHorizontalObjectLayout>);
    AddValue(loader, "verticalobjectlayout", &MakeEnum<YVerticalObjectLayout>);
    AddValue(loader, "language", &MakeEnum<YLocale::Language>);
    AddValue(loader, "country", &MakeEnum<YLocale::Country>);
    AddValue(loader, "threadpriority", &MakeEnum<YThread::Priority>);
    AddValue(loader, "controltype", &MakeEnum<YControlType>);
    AddValue(loader, "captiontype", &MakeEnum<YCaptionType>);
    AddValue(loader, "modalvalue", &MakeEnum<YModalValue>);
    AddValue(loader, "checkboxstate", &MakeEnum<YCheckBoxState>);
}

} // namespace

// Getting the loader registers nothing; the tables stay empty until a lookup or a direct
// RegisterAll call.
YControl::YXmlLoader& YControl::YXmlLoader::Get()
{
    static YXmlLoader loader;
    return loader;
}

void YControl::YXmlLoader::AddRegistrar(Registrar registrar)
{
    if (!registrar)
        return;
    Registrars().push_back(registrar);
    YXmlLoader& loader = Get();
    // Once the registry is filled, RegisterAll returns before it reaches the list, so a late
    // registrar has to be run here.
    if (loader.m_registered)
        registrar(loader);
}

void YControl::YXmlLoader::RegisterAll()
{
    if (m_registered)
        return;
    // Set before anything is added: a registrar that looks up a creator comes back into
    // RegisterAll, which must then return instead of registering everything a second time.
    m_registered = true;
    // The built-in names go in first, so a registrar cannot replace one: registering "panel" again
    // throws.
    RegisterBuiltIn(*this);
    // A registrar may add another while it runs: go by index.
    for (size_t i = 0; i < Registrars().size(); ++i)
        Registrars()[i](*this);
}

void YControl::YXmlLoader::Register(std::unique_ptr<Creator> creator)
{
    if (creator)
        InsertCreator(m_elements, std::move(creator));
}

// Values have a table of their own, so a value type and an element may carry the same name without
// counting as a duplicate.
void YControl::YXmlLoader::RegisterValue(std::unique_ptr<ValueCreator> creator)
{
    if (creator)
        InsertCreator(m_values, std::move(creator));
}

// Hash and comparison both ignore case, so "Grid" finds the creator registered as "grid". The
// table keeps ownership; callers must not delete the result.
YControl::YXmlLoader::Creator* YControl::YXmlLoader::FindCreator(const YString& name)
{
    RegisterAll();
    auto at = m_elements.Find(name.HashNoCase(), name, ByName{});
    return at ? m_elements.GetBucket(at.bucket)[at.index] : nullptr;
}

YControl::YXmlLoader::Creator* YControl::YXmlLoader::FindCreator(const YXMLItem& element)
{
    return FindCreator(element.GetName());
}

YControl::YXmlLoader::ValueCreator* YControl::YXmlLoader::FindValueCreatorOf(const YString& type)
{
    RegisterAll();
    auto at = m_values.Find(type.HashNoCase(), type, ByName{});
    return at ? m_values.GetBucket(at.bucket)[at.index] : nullptr;
}

// Unlike FindValueCreatorOf, this returns a finished value: the creator makes a new one on each
// call and configures it from the same element that named the type.
std::unique_ptr<YValue> YControl::YXmlLoader::FindValueCreator(YXMLItem& element)
{
    RegisterAll();
    ValueCreator* creator = FindValueCreatorOf(element.GetRequiredAttribute("type"));
    return creator ? creator->Create(element) : nullptr;
}

// Layout::Create calls this again for its own element with the same control and addToLayout true.
// For a grid element holding a control element, the grid is made first, then the inner control is
// created as a child of the same parent and placed by the parent's last layout.
void YControl::YXmlLoader::CreateChildren(YControl* control, YXMLItem& element, bool addToLayout)
{
    // A creator may not change the element, but index the children to be safe from that.
    for (int i = 0; i < element.GetChildCount(); ++i) {
        YXMLItem* child = element.GetChild(i);
        if (Creator* creator = FindCreator(*child))
            creator->Create(control, *child, addToLayout);
    }
}

void YControl::YXmlLoader::PlaceInLastLayout(YControl* parent, YControl* control,
                                             YXMLItem& element)
{
    // Checked only now because the control has already read its element, which may have made it
    // the parent's overlay; an overlay is not placed by a layout.
    if (!parent || parent->GetOverlayControl() == control)
        return;
    YLayout* layout = parent->GetLastLayout();
    // Without a layout the control stays a child of its parent and is simply not placed.
    if (!layout)
        return;
    // The control joins first, so the layout already holds it when it reads that child's settings.
    // They come from the same element the control was loaded from.
    layout->AddControlNoSpace(control);
    layout->LoadChildFromXml(control, element);
}
