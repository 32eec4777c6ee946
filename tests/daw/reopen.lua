-- make daw-test, second session: reopens the saved session, checks that every ZEB-VARN parameter
-- came back and exports the strict-I/O mono track again. Run by ardour7-lua with ZV_DAW_DIR set.

dofile (os.getenv ("ZV_DAW_SCRIPTS") .. "/common.lua")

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
export_with_retry ("reopened")

close_session ()
print ("DONE reopen")
