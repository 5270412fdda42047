#pragma once
// YControl::YXmlLoader: the program-wide registry of creators that turn the child elements of a
// description into layouts of a control, child controls and value objects. Creators are found
// by element name (layouts, controls) or by the "type" attribute (values), case-insensitively.
// This library registers its layouts, "control", "panel" and the values it knows; a higher
// library adds its creators through a registrar that the program adds at start-up. The first
// lookup runs the built-in registrations, then the registrars, once.
#include "core/YHashTable.h"
#include "core/YList.h"
#include "core/YString.h"
#include "io/values/YValue.h"
#include "ui/YControl.h"
#include "ui/YLayout.h"

#include <memory>

class YXMLItem;

class YControl::YXmlLoader {
public:
    // Makes the object of one element name and attaches it to the parent control.
    class Creator {
    public:
        explicit Creator(const YString& name) : m_name(name) {}
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
        virtual ~Creator() = default;
        virtual void Create(YControl* parent, YXMLItem& element, bool addToLayout) = 0;
        const YString& GetName() const noexcept { return m_name; }

    private:
        YString m_name;
    };

    // Makes a value of one "type"; the value belongs to the caller.
    class ValueCreator {
    public:
        explicit ValueCreator(const YString& name) : m_name(name) {}
        ValueCreator(const ValueCreator&) = delete;
        ValueCreator& operator=(const ValueCreator&) = delete;
        virtual ~ValueCreator() = default;
        virtual std::unique_ptr<YValue> Create(YXMLItem& element) = 0;
        const YString& GetName() const noexcept { return m_name; }

    private:
        YString m_name;
    };

    // A layout T of the control: it joins the control's layouts (the last one from now on),
    // reads the element, and the controls inside the element are placed by it.
    template <class T> class Layout : public Creator {
    public:
        using Make = T* (*)(YControl* control);
        explicit Layout(const YString& name, Make make = [](YControl* c) { return new T(c); })
            : Creator(name), m_make(make) {}
        void Create(YControl* control, YXMLItem& element, bool) override
        {
            T* layout = m_make(control);
            layout->LoadFromXml(element);
            YXmlLoader::Get().CreateChildren(control, element, true);
        }

    private:
        Make m_make;
    };

    // A child control T (built with an empty name); inside a layout element it is placed by the
    // parent's last layout, unless it became the parent's overlay control.
    template <class T> class Control : public Creator {
    public:
        using Make = T* (*)(YControl* parent);
        explicit Control(const YString& name,
                         Make make = [](YControl* p) { return new T(p, YString()); })
            : Creator(name), m_make(make) {}
        void Create(YControl* parent, YXMLItem& element, bool addToLayout) override
        {
            T* control = m_make(parent);
            control->LoadFromXml(element);
            if (addToLayout)
                YXmlLoader::PlaceInLastLayout(parent, control, element);
        }

    private:
        Make m_make;
    };

    // A value T on storage of its own, configured from the element.
    template <class T> class Value : public ValueCreator {
    public:
        using Make = std::unique_ptr<T> (*)();
        Value(const YString& name, Make make) : ValueCreator(name), m_make(make) {}
        std::unique_ptr<YValue> Create(YXMLItem& element) override
        {
            std::unique_ptr<T> value = m_make();
            value->Configure(element);
            return value;
        }

    private:
        Make m_make;
    };

    // Adds the creators of a library to the registry.
    using Registrar = void (*)(YXmlLoader& loader);

    static YXmlLoader& Get();
    // Called at start-up before the first lookup; a registrar added later runs at once.
    static void AddRegistrar(Registrar registrar);

    // Fills the registry once; later calls return at once.
    void RegisterAll();
    // Takes the creator over. A name registered twice throws "Creator already registered ({0}).".
    void Register(std::unique_ptr<Creator> creator);
    void RegisterValue(std::unique_ptr<ValueCreator> creator);

    // The creator of the element's name, or null.
    Creator* FindCreator(const YXMLItem& element);
    Creator* FindCreator(const YString& name);
    // The value made by the creator of the element's required "type"; null for an unknown type.
    std::unique_ptr<YValue> FindValueCreator(YXMLItem& element);
    ValueCreator* FindValueCreatorOf(const YString& type);
    // One object per child element that has a creator; the others are skipped.
    void CreateChildren(YControl* control, YXMLItem& element, bool addToLayout);

    int GetCount() const noexcept { return m_elements.GetCount(); }
    int GetValueCount() const noexcept { return m_values.GetCount(); }

private:
    YXmlLoader() = default;
    static void PlaceInLastLayout(YControl* parent, YControl* control, YXMLItem& element);

    YHashTable<YOwnedList<Creator>, 32> m_elements;
    YHashTable<YOwnedList<ValueCreator>, 8> m_values;
    bool m_registered = false;
};
