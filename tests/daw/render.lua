-- make daw-test, first session: records a 220 Hz sine onto a mono track with strict I/O, the same
-- track with strict I/O off and a stereo track, puts ZEB-VARN on each at +7 st, exports each
-- track alone and saves. Run by ardour7-lua with ZV_DAW_DIR set; prints one line per check.

dofile (os.getenv ("ZV_DAW_SCRIPTS") .. "/common.lua")
local rate = 48000
local onset = 24000 -- where each take is placed: silence before it shows stale audio

local function wait (condition, seconds)
	for _ = 1, seconds * 10 do
		if condition () then return true end
		ARDOUR.LuaAPI.usleep (100000)
	end
	return condition ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if not check (create_session (dir .. "/session", "daw-test", rate) ~= nil
              and Session:nominal_sample_rate () == rate, "session: created at 48 kHz on the Dummy backend") then
	os.exit (1)
end

-- Ardour's own sine generator on a bus of its own, feeding the tracks' inputs.
local tone = Session:new_audio_route (1, 1, nil, 1, "tone", ARDOUR.PresentationInfo.Flag.AudioBus,
                                      ARDOUR.PresentationInfo.max_order):front ()
local generator = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
tone:add_processor_by_index (generator, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (generator, 0, 220) -- Hz
ARDOUR.LuaAPI.set_processor_param (generator, 1, -6) -- dB
tone:output ():disconnect_all (nil)

local layouts = {
	{ name = "strict", inputs = 1, strict = true },
	{ name = "loose", inputs = 1, strict = false },
	{ name = "stereo", inputs = 2, strict = true },
}
local tracks = {}

for _, l in ipairs (layouts) do
	local t = Session:new_audio_track (l.inputs, 2, nil, 1, l.name, ARDOUR.PresentationInfo.max_order,
	                                   ARDOUR.TrackMode.Normal, false, false):front ()
	t:set_strict_io (l.strict)
	t:input ():disconnect_all (nil)
	for c = 0, l.inputs - 1 do
		t:input ():audio (c):connect (tone:output ():audio (0):name ())
	end
	check (t:strict_io () == l.strict and t:n_inputs ():n_audio () == l.inputs,
	       string.format ("track %s: %d input(s), strict I/O %s", l.name, l.inputs, l.strict and "on" or "off"))
	tracks[l.name] = t
end

-- Record once the generator's gain has glided up to its setting, so each take starts at full level,
-- and for as many samples as the exports need, however slowly a loaded machine runs the engine.
local function toneLevel () return tone:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak) end
check (wait (function () return toneLevel () >= -6.1 end, 20),
       string.format ("generator: 220 Hz at %.1f dBFS peak before recording", toneLevel ()))
for _, t in pairs (tracks) do t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup) end
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
wait (function () return Session:transport_rolling () end, 5)
wait (function () return Session:transport_sample () >= length + rate / 2 end, 30)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait (function () return not Session:transport_rolling () end, 5)
for _, t in pairs (tracks) do t:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup) end
Session:disable_record (false, false)

for _, l in ipairs (layouts) do
	local t = tracks[l.name]
	t:input ():disconnect_all (nil)
	wait (function () return t:playlist ():region_list ():size () == 1 end, 5)
	local take = nil
	for r in t:playlist ():region_list ():iter () do take = r end
	if take then take:set_position (Temporal.timepos_t (onset)) end
	check (take ~= nil and take:length ():samples () > length - onset,
	       string.format ("record %s: one take of %.2f s", l.name, take and take:length ():samples () / rate or 0))
end

-- ZEB-VARN from HOME/.vst3 on each track: +7 st, and two more values away from their defaults so
-- that the reopened session shows whether every value came back. Each lies on its parameter's
-- step, so the plug-in holds exactly the value Ardour sent: output -6 dB, character 2 of 0..8.
local settings = { ["Pitch"] = (7 + 24) / 48, ["Output"] = 0.5, ["Character"] = 0.25 }
local saved = io.open (dir .. "/parameters.txt", "w")

for _, l in ipairs (layouts) do
	local t = tracks[l.name]
	local p = ARDOUR.LuaAPI.new_plugin (Session, "ZEB-VARN", ARDOUR.PluginType.VST3, "")
	if not check (not p:isnil (), "plug-in " .. l.name .. ": ZEB-VARN found in HOME/.vst3")
	   or not check (t:add_processor_by_index (p, 0, nil, true) == 0, "plug-in " .. l.name .. ": ZEB-VARN added") then
		os.exit (1)
	end

	local plugin = p:to_insert ():plugin (0)
	local control = 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) and plugin:parameter_is_input (j) then
			local label = plugin:parameter_label (j)
			if settings[label] then ARDOUR.LuaAPI.set_processor_param (p, control, settings[label]) end
			if label ~= "Bypass" then
				saved:write (string.format ("%s\t%s\t%.9g\n", l.name, label, ARDOUR.LuaAPI.get_processor_param (p, control)))
			end
			control = control + 1
		end
	end
	check (control == 14, string.format ("plug-in %s: 13 parameters and the bypass, %d in all", l.name, control))
	check (p:signal_latency () == 2048, string.format ("plug-in %s: reports %d samples of latency", l.name, p:signal_latency ()))
end
saved:close ()

-- Each track alone through the master bus.
function export_alone (track, name)
	for other, t in pairs (tracks) do
		t:mute_control ():set_value (other == track and 0 or 1, PBD.GroupControlDisposition.NoGroup)
	end
	return export_with_retry (name)
end

for _, l in ipairs (layouts) do export_alone (l.name, l.name) end

-- The strict track once more with its panner bypassed: a mono track's panner puts -3 dB on each
-- side at the centre, which the track with strict I/O off, two channels past the plug-in, does not.
local panner = tracks["strict"]:panner_shell ()
panner:set_bypassed (true)
export_alone ("strict", "unpanned")
panner:set_bypassed (false)

for _, t in pairs (tracks) do t:mute_control ():set_value (0, PBD.GroupControlDisposition.NoGroup) end
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("DONE render")
