-- smsshot: saves the screen's pixels once smsview's viewer has put its
-- picture up, then ends MAME.
--
-- The viewer's code sets RAM byte 0xC000 to 0xA5 once the display is on
-- with everything loaded. The screen's pixels at the end of a frame are
-- those of the frame before, and the frame being drawn when the display
-- came on is only partly the picture (or none of it, when the display came
-- on after its last line), so the first frames after the mark are let go
-- by; from then on each frame is compared with the one before, and the
-- first that equals it is saved. The Game Gear's LCD is emulated with some
-- persistence: its colours take a few frames more to settle.
--
-- Environment:
--   SMSSHOT_OUT     file to write (required)
--   SMSSHOT_FRAMES  frames to wait for a steady picture (default 600)
--
-- The file: "smsshot WIDTH HEIGHT\n", then the screen's visible area as
-- WIDTH x HEIGHT pixels of 4 bytes each (MAME's 32-bit 0xAARRGGBB words, in
-- the machine's byte order), rows top first. Or "error MESSAGE\n", after
-- which MAME exits with status 3: an error raised inside a callback would
-- otherwise be dropped without a word. It is written as SMSSHOT_OUT.part
-- and renamed, so that it appears whole: smsview stops MAME as soon as it
-- is there, rather than wait for MAME to wind itself up.
local exports = {
	name = 'smsshot',
	version = '1.0',
	description = 'Saves the screen once the viewer picture is up',
	license = 'GPL-3.0-or-later',
	author = { name = 'smsconv' } }

local smsshot = exports

local picture_up_at = 0xc000
local picture_mark = 0xa5
local frames_let_go = 2

function smsshot.startplugin()
	local path = os.getenv('SMSSHOT_OUT')
	local frames = tonumber(os.getenv('SMSSHOT_FRAMES') or '') or 600
	local screen = nil
	local space = nil
	local waited = 0
	local up_at = nil
	local last = nil
	local failure = nil
	local finished = false

	local function save(text, pixels)
		local part = path .. '.part'
		local out = assert(io.open(part, 'wb'))
		assert(out:write(text))
		if pixels then
			assert(out:write(pixels))
		end
		assert(out:close())
		assert(os.rename(part, path))
	end

	local function finish(text, pixels)
		if finished then
			return
		end
		finished = true
		local ok = path and pcall(save, text, pixels)
		if failure or not ok then
			os.exit(3)
		end
		manager.machine:exit()
	end

	local function on_start()
		if finished or space or emu.romname() == '___empty' then
			return
		end
		local ok, message = pcall(function()
			if not path then
				error('SMSSHOT_OUT is not set')
			end
			for _, s in pairs(manager.machine.screens) do
				screen = s
				break
			end
			if not screen then
				error('no screen')
			end
			space = manager.machine.devices[':maincpu'].spaces['program']
		end)
		if not ok then
			failure = 'set-up: ' .. tostring(message)
		end
	end

	local function look()
		waited = waited + 1
		if not up_at and space:read_u8(picture_up_at) == picture_mark then
			up_at = waited
		end
		if up_at and waited >= up_at + frames_let_go then
			local pixels, width, height = screen:pixels()
			if pixels == last then
				finish(string.format('smsshot %d %d\n', width, height), pixels)
				return
			end
			last = pixels
		end
		if waited > frames then
			error('no steady picture after ' .. frames .. ' frames')
		end
	end

	local function on_frame()
		if finished or not (space or failure) then
			return
		end
		if not failure then
			local ok, message = pcall(look)
			if not ok then
				failure = tostring(message)
			end
		end
		if failure then
			finish('error ' .. failure .. '\n')
		end
	end

	local function on_stop()
		if not finished then
			finished = true
			if path then
				pcall(save, 'error MAME stopped before the picture was up\n')
			end
		end
	end

	emu.register_start(on_start)
	emu.register_frame_done(on_frame)
	emu.register_stop(on_stop)
end

return exports
