-- Run by ardour7-lua on the Dummy backend, as the Ardour test's hands in the session:
--
--   create FOLDER NAME FORMAT PLUGIN [CONTROL=VALUE ...]
--       a 48 kHz session with one stereo track "signal", the plug-in inserted on it and its
--       parameters set through Ardour's own controls; saved.
--   reopen FOLDER NAME SNAPSHOT [latency CONTROL STEP] [CONTROL=VALUE ...]
--       loads the session, prints what Ardour's controls of the plug-in read ("control NUMBER
--       VALUE NAME", and "property NAME" for a control of an LV2 property) and saves it as
--       SNAPSHOT, which holds the plug-in's state as the plug-in gives it back after the reload;
--       with latency, sets CONTROL to 0, STEP, 2 STEP and 3 STEP and prints the latency Ardour
--       sees for each ("latency K SAMPLES"); then sets the given controls and saves the session
--       again.
--   automate FOLDER NAME SNAPSHOT CONTROL FRAME=VALUE ...
--       loads the session, gives CONTROL an automation lane through the given points (frames
--       from the session's start), lets it play, and saves the session as SNAPSHOT.
--
-- FORMAT is VST3 or LV2; PLUGIN is the plug-in's name (VST3) or URI (LV2). CONTROL is the number
-- of Ardour's parameter: the VST3's parameter index (values normalised 0..1) or the LV2's port
-- index (values in the parameter's own units).

local function fail(message)
	print("FAIL: " .. message)
	os.exit(1)
end

local function settle()
	-- A plug-in takes new values, and reports a new latency, on the blocks that follow.
	ARDOUR.LuaAPI.wait_for_process_callback(20, 5000)
end

--- Ardour's control for CONTROL, the number of one of the plug-in's parameters.
local function control_of(insert, control)
	local automatable = insert:to_automatable()
	local number = tonumber(control)

	for parameter in automatable:all_automatable_params():iter() do
		if parameter:type() == ARDOUR.AutomationType.PluginAutomation and parameter:id() == number then
			return automatable:automation_control(parameter, false)
		end
	end

	fail("Ardour has no control " .. control .. " for the plug-in")
end

local function set_controls(insert, first)
	for i = first, #arg do
		local control, value = arg[i]:match("^(.+)=(.+)$")
		if control == nil then fail("not CONTROL=VALUE: " .. arg[i]) end
		control_of(insert, control):set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
	end
	settle()
end

local function save(snapshot)
	if Session:save_state(snapshot, false, false, false, false, false) ~= 0 then
		fail("cannot save the session" .. (snapshot ~= "" and " as " .. snapshot or ""))
	end
end

local function start_engine()
	ARDOUR.config():set_hide_dummy_backend(false)
	if AudioEngine:set_backend("None (Dummy)", "", "") == nil then fail("no Dummy backend") end
end

local command, folder, name = arg[1], arg[2], arg[3]

if command == "create" then
	local format, plugin_id = arg[4], arg[5]
	start_engine()
	if create_session(folder, name, 48000) == nil then fail("cannot create the session") end

	local tracks = Session:new_audio_track(2, 2, nil, 1, "signal", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true)
	if tracks:size() ~= 1 then fail("cannot create the track") end

	local plugin_type = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local insert = ARDOUR.LuaAPI.new_plugin(Session, plugin_id, plugin_type, "")
	if insert:isnil() then fail("Ardour does not find the " .. format .. " " .. plugin_id) end
	if tracks:front():add_processor_by_index(insert, 0, nil, true) ~= 0 then fail("cannot insert the plug-in") end

	set_controls(insert, 6)
	save("")
	print(string.format("created %s with the %s on track \"signal\"", name, format))

elseif command == "reopen" then
	local snapshot = arg[4]
	start_engine()
	if load_session(folder, name) == nil then fail("cannot load the session " .. name) end

	local track = Session:route_by_name("signal")
	if track:isnil() then fail("the session has no track \"signal\"") end
	local insert = track:nth_plugin(0)
	if insert:isnil() then fail("the track has no plug-in after the reload") end

	local automatable = insert:to_automatable()
	for parameter in automatable:all_automatable_params():iter() do
		local c = automatable:automation_control(parameter, false)
		if parameter:type() == ARDOUR.AutomationType.PluginAutomation then
			print(string.format("control %d %.9g %s", parameter:id(), c:get_value(), c:name()))
		elseif c:name():find("^property%-") then
			print("property " .. c:name():sub(10))
		end
	end

	save(snapshot)

	local first = 5
	if arg[5] == "latency" then
		-- Each factor's latency differs from the one before (the reloaded setting is not off), so
		-- the new one is awaited for up to 5 s: the VST3 tells the host through its message thread.
		local control, step = control_of(insert, arg[6]), tonumber(arg[7])
		for k = 0, 3 do
			local before = insert:signal_latency()
			control:set_value(k * step, PBD.GroupControlDisposition.NoGroup)
			for _ = 1, 50 do
				ARDOUR.LuaAPI.wait_for_process_callback(5, 1000)
				if insert:signal_latency() ~= before then break end
			end
			print(string.format("latency %d %d", k, insert:signal_latency()))
		end
		first = 8
	end

	if first <= #arg then
		set_controls(insert, first)
		save("")
	end
elseif command == "automate" then
	local snapshot, control = arg[4], arg[5]
	start_engine()
	if load_session(folder, name) == nil then fail("cannot load the session " .. name) end

	local track = Session:route_by_name("signal")
	if track:isnil() then fail("the session has no track \"signal\"") end
	local insert = track:nth_plugin(0)
	if insert:isnil() then fail("the track has no plug-in after the reload") end

	local c = control_of(insert, control)
	local lane = c:alist()
	lane:clear_list()
	for i = 6, #arg do
		local frame, value = arg[i]:match("^(%d+)=(.+)$")
		if frame == nil then fail("not FRAME=VALUE: " .. arg[i]) end
		lane:add(Temporal.timepos_t(tonumber(frame)), tonumber(value), false, false)
	end
	c:set_automation_state(ARDOUR.AutoState.Play)
	save(snapshot)
	print(string.format("automated control %s with %d points in %s", control, lane:size(), snapshot))
else
	fail("unknown command " .. tostring(command))
end

close_session()
