/*
 * Loads the plug-in's module with dlopen and builds a component, its processor and its controller
 * straight from the VST3 factory, connecting the two halves as peers. The destructor undoes this
 * in reverse. OneValueQueue and ParameterChanges are the host's side of parameter input; their
 * reference counts are constant, so whoever creates them must keep them alive while the plug-in
 * uses them.
 */
#include "RawVst3Host.h"

#include <cstring>
#include <dlfcn.h>

namespace rawvst3
{
using namespace Steinberg;

namespace
{
std::string modulePath()
{
    return std::string (VARN_VST3_BUNDLE) + "/Contents/x86_64-linux/ZEB-VARN.so";
}

IPluginFactory* loadFactory()
{
    // RTLD_NOW makes an unresolved symbol fail here, not at some later call. The handle is never
    // closed.
    void* handle = dlopen (modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory*(PLUGIN_API*) ();
    auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

    // ModuleEntry has to succeed before the factory is asked for.
    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        return nullptr;

    return getFactory();
}

// Keeps ASCII and turns each other UTF-16 unit into '?'. The bound of 128 covers text without a
// terminator.
std::string utf8 (const Vst::String128 text)
{
    std::string s;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        s += text[i] < 128 ? (char) text[i] : '?';
    return s;
}
} // namespace

IPluginFactory* factory()
{
    // A failed load is remembered too: later calls return null without retrying.
    static IPluginFactory* const instance = loadFactory();
    return instance;
}

// Each failed step returns early, leaving the pointers not yet reached null.
Plugin::Plugin()
{
    auto* f = factory();
    if (f == nullptr)
        return;

    // The factory lists other classes as well, so the category picks out the first audio effect.
    for (int32 i = 0; i < f->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            f->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        return;

    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

    TUID controllerId;
    if (component->getControllerClassId (controllerId) == kResultOk)
        f->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));

    if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
        return;

    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

    // Both directions or neither; the destructor tests the same condition.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
}

Plugin::~Plugin()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    // Released one by one, as either may exist without the other.
    for (auto* point : { componentPoint, controllerPoint })
        if (point != nullptr)
            point->release();

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }

    if (processor != nullptr)
        processor->release();

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

long long Plugin::parameterId (const std::string& title) const
{
    for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && utf8 (info.title) == title)
            return info.id;
    }
    // Parameter ids are unsigned 32-bit, so -1 in a long long cannot clash with one.
    return -1;
}

tresult PLUGIN_API OneValueQueue::getPoint (int32 index, int32& offset, Vst::ParamValue& v)
{
    if (index != 0)
        return kResultFalse;
    // Offset 0 applies the value from the block's first sample.
    offset = 0;
    v = value;
    return kResultOk;
}

tresult PLUGIN_API OneValueQueue::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, Vst::IParamValueQueue::iid)
        || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    // Points into the vector, so adding or removing queues invalidates it.
    return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, Vst::IParameterChanges::iid)
        || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace rawvst3
