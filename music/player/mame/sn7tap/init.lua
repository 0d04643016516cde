-- sn7tap: logs every write of the Z80 to the I/O ports 0x40-0x7F (the
-- sound generator's) as "frame port value", the frame counted from the first
-- frame interrupt the program acknowledges (its first read of the VDP
-- status, port 0xBF), then ends MAME after a given number of frames.
--
-- Environment:
--   SN7TAP_LOG     file to write (required)
--   SN7TAP_FRAMES  frames to run from the first frame interrupt on
--   SN7TAP_NOTE    a RAM address (decimal) whose writes are logged too
--                  (a test cartridge notes what calls returned there)
--
-- Log lines: "start FRAME SECONDS" (screen frame and emulated time of the
-- first frame interrupt), "FRAME PORT VALUE" (hex port and value, FRAME
-- counted from the start), "note FRAME VALUE" (decimal) for writes to
-- SN7TAP_NOTE, then "end FRAMES" when the run is complete, or
-- "error MESSAGE" after which MAME exits with status 3. An error raised
-- inside a tap would otherwise be dropped without a word.
local exports = {
	name = 'sn7tap',
	version = '1.0',
	description = 'Logs the Z80 writes to ports 0x40-0x7F',
	license = 'GPL-3.0-or-later',
	author = { name = 'smsconv' } }

local sn7tap = exports

function sn7tap.startplugin()
	local log = nil
	local screen = nil
	local taps = {}
	local start = nil
	local frames = tonumber(os.getenv('SN7TAP_FRAMES') or '') or 600
	local failure = nil
	local finished = false

	local function remove_taps()
		for _, tap in ipairs(taps) do
			tap:remove()
		end
		taps = {}
	end

	local function finish(line)
		if finished then
			return
		end
		finished = true
		remove_taps()
		if log then
			log:write(line, '\n')
			log:close()
			log = nil
		end
		if failure then
			os.exit(3)
		end
		manager.machine:exit()
	end

	local function guarded(what, fn)
		return function(...)
			if failure or finished then
				return nil
			end
			local ok, message = pcall(fn, ...)
			if not ok then
				failure = what .. ': ' .. tostring(message)
			end
			return nil
		end
	end

	local function on_status_read(offset, data, mask)
		if not start then
			start = screen:frame_number()
			log:write(string.format('start %d %.9f\n', start, manager.machine.time:as_double()))
		end
	end

	local function on_sound_write(offset, data, mask)
		local frame = start and (screen:frame_number() - start) or -1
		log:write(string.format('%d %02x %02x\n', frame, offset & 0xff, data & 0xff))
	end

	local function on_note_write(offset, data, mask)
		local frame = start and (screen:frame_number() - start) or -1
		log:write(string.format('note %d %d\n', frame, data & 0xff))
	end

	local function on_start()
		if log or finished or emu.romname() == '___empty' then
			return
		end
		local ok, message = pcall(function()
			local path = os.getenv('SN7TAP_LOG')
			if not path then
				error('SN7TAP_LOG is not set')
			end
			log = assert(io.open(path, 'w'))
			for _, s in pairs(manager.machine.screens) do
				screen = s
				break
			end
			if not screen then
				error('no screen')
			end
			local io_space = manager.machine.devices[':maincpu'].spaces['io']
			taps[#taps + 1] = io_space:install_read_tap(0xbf, 0xbf, 'sn7tap_status',
				guarded('status tap', on_status_read))
			taps[#taps + 1] = io_space:install_write_tap(0x40, 0x7f, 'sn7tap_sound',
				guarded('sound tap', on_sound_write))
			local note = tonumber(os.getenv('SN7TAP_NOTE') or '')
			if note then
				local program = manager.machine.devices[':maincpu'].spaces['program']
				taps[#taps + 1] = program:install_write_tap(note, note, 'sn7tap_note',
					guarded('note tap', on_note_write))
			end
		end)
		if not ok then
			failure = 'set-up: ' .. tostring(message)
		end
	end

	local function on_frame()
		if finished then
			return
		end
		if failure then
			finish('error ' .. failure)
		elseif start and screen:frame_number() - start >= frames then
			finish('end ' .. frames)
		end
	end

	local function on_stop()
		remove_taps()
		if log then
			log:write('error MAME stopped before the end\n')
			log:close()
			log = nil
		end
	end

	emu.register_start(on_start)
	emu.register_frame_done(on_frame)
	emu.register_stop(on_stop)
end

return exports
