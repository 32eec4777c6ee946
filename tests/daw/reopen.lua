-- make daw-test, second session: reopens the saved session, checks that every ZEB-VARN parameter
-- came back and exports the strict-I/O mono track again. Run by ardour7-lua with ZV_DAW_DIR set.

local dir = os.getenv ("ZV_DAW_DIR")
local length = 96000
local wavPreset = "75969a1c-3133-4694-864b-a1fa50e43348"

local function check (ok, text)
	print ((ok and "PASS " or "FAIL ") .. text)
	return ok
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if not check (load_session (dir .. "/session", "daw-test") ~= nil, "reopen: the saved session loads") then
	os.exit (1)
end

-- What the first session wrote: track, parameter, normalised value.
local saved = {}
for line in io.lines (dir .. "/parameters.txt") do
	local track, label, value = line:match ("^(%S+)\t(.-)\t(%S+)$")
	saved[track] = saved[track] or {}
	saved[track][label] = tonumber (value)
end

for _, name in ipairs ({ "strict", "loose", "stereo" }) do
	local route = Session:route_by_name (name)
	local p = route:isnil () and nil or route:nth_plugin (0)
	if check (p ~= nil and not p:isnil () and p:name () == "ZEB-VARN", "reopen " .. name .. ": ZEB-VARN is on the track") then
		local plugin = p:to_insert ():plugin (0)
		local control, differing, compared = 0, {}, 0
		for j = 0, plugin:parameter_count () - 1 do
			if plugin:parameter_is_control (j) and plugin:parameter_is_input (j) then
				local label = plugin:parameter_label (j)
				local value = ARDOUR.LuaAPI.get_processor_param (p, control)
				local before = saved[name][label]
				if before ~= nil then
					compared = compared + 1
					if math.abs (value - before) > 1.0e-6 then
						differing[#differing + 1] = string.format ("%s %.6g, was %.6g", label, value, before)
					end
				end
				if label == "Pitch" then
					check (math.abs (value * 48 - 24 - 7) < 1.0e-4,
					       string.format ("reopen %s: pitch %+.2f st", name, value * 48 - 24))
				end
				control = control + 1
			end
		end
		check (compared == 13 and #differing == 0,
		       string.format ("reopen %s: %d of 13 parameters as saved%s", name, compared - #differing,
		                      #differing > 0 and (": " .. table.concat (differing, ", ")) or ""))
	end
end

-- The restored plug-in renders again: the strict-I/O mono track alone.
for r in Session:get_tracks ():iter () do
	r:mute_control ():set_value (r:name () == "strict" and 0 or 1, PBD.GroupControlDisposition.NoGroup)
end
local file = dir .. "/reopened.wav"
for attempt = 1, 3 do
	local e = Session:simple_export ()
	e:set_name ("reopened")
	e:set_folder (dir)
	e:set_range (0, length)
	local ran = e:set_preset (wavPreset) and e:check_outputs () and e:run_export ()
	local f = io.open (file, "rb")
	local size = f and f:seek ("end") or 0
	if f then f:close () end
	if ran and size >= length * 4 then
		check (true, "export reopened: reopened.wav" .. (attempt > 1 and string.format (" (attempt %d of 3)", attempt) or ""))
		break
	end
	print (string.format ("RETRY export reopened: attempt %d of 3 failed (%s, %d bytes)", attempt,
	                      ran and "ran" or "did not run", size))
	if attempt == 3 then check (false, "export reopened: three attempts failed") end
end

close_session ()
print ("DONE reopen")
