#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <string>
#include <vector>

/** The built ZEB-VARN.vst3 driven through the bare VST3 interfaces, the way a host that is not
    JUCE calls it: nothing here checks or corrects what the test sends. */
namespace rawvst3
{
/** The bundle's module, loaded once per process and kept: JUCE's module exit runs at process end. */
Steinberg::IPluginFactory* factory();

/** One component with its processor side and its edit controller, connected as a host does. */
class Plugin
{
public:
    Plugin();
    ~Plugin();

    bool valid() const { return component != nullptr && processor != nullptr && controller != nullptr; }

    /** The controller's id for the parameter titled `title`, or -1. */
    long long parameterId (const std::string& title) const;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

private:
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};

/** A queue holding one point, as a host sends a parameter set before a block. */
class OneValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    OneValueQueue (Steinberg::Vst::ParamID parameter, Steinberg::Vst::ParamValue normalised)
        : id (parameter),
          value (normalised)
    {
    }
    virtual ~OneValueQueue() = default;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                            Steinberg::Vst::ParamValue& v) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~ParameterChanges() = default;

    std::vector<OneValueQueue> queues;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&,
                                                                   Steinberg::int32&) override
    {
        return nullptr;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
} // namespace rawvst3
