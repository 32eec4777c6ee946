-- make daw-test: what both Ardour sessions share. Loaded with dofile; ZV_DAW_DIR names the work folder.

dir = os.getenv ("ZV_DAW_DIR")
length = 96000 -- samples exported from the session start
local wavPreset = "75969a1c-3133-4694-864b-a1fa50e43348" -- Ardour's "WAV @ session-rate"

function check (ok, text)
	print ((ok and "PASS " or "FAIL ") .. text)
	return ok
end

-- Exports the session's unmuted tracks to dir/name.wav. An export that fails is tried again, up to
-- three times, and each retry says so.
function export_with_retry (name)
	local file = dir .. "/" .. name .. ".wav"
	for attempt = 1, 3 do
		os.remove (file)
		local e = Session:simple_export ()
		e:set_name (name)
		e:set_folder (dir)
		e:set_range (0, length)
		local ran = e:set_preset (wavPreset) and e:check_outputs () and e:run_export ()
		local f = io.open (file, "rb")
		local size = f and f:seek ("end") or 0
		if f then f:close () end
		if ran and size >= length * 4 then -- 16-bit stereo
			return check (true, string.format ("export %s: %s%s", name, name .. ".wav",
			                                   attempt > 1 and string.format (" (attempt %d of 3)", attempt) or ""))
		end
		print (string.format ("RETRY export %s: attempt %d of 3 failed (%s, %d bytes)", name, attempt,
		                      ran and "ran" or "did not run", size))
	end
	return check (false, "export " .. name .. ": three attempts failed")
end
