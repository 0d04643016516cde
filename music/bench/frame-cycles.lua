-- MAME autoboot script for music/bench/sn7z-table.py: the T-states of every
-- sn7_frame call of the cartridge, counted by the debugger from the call's
-- first instruction to the instruction it returns to in main (the call's
-- own 17 are added by the caller), for CYC_FRAMES frames; then MAME ends.
--
-- Environment: CYC_ENTRY (hex address of sn7_frame), CYC_BACK (hex address
-- after the call in main), CYC_FRAMES, CYC_LOG (the file to write: one
-- "A cycles" or "B cycles" line per breakpoint).
local debugger = manager.machine.debugger
local frames = tonumber(os.getenv('CYC_FRAMES'))
local started, seen = false, 0
emu.register_periodic(function()
  if started then return end
  started = true
  debugger:command('bpset 0x' .. os.getenv('CYC_ENTRY') .. ',1,{printf "A %d",totalcycles; g}')
  debugger:command('bpset 0x' .. os.getenv('CYC_BACK') .. ',1,{printf "B %d",totalcycles; g}')
  debugger:command('g')
end)
emu.register_frame_done(function()
  seen = seen + 1
  if seen ~= frames then return end
  local log = debugger.consolelog
  local out = io.open(os.getenv('CYC_LOG'), 'w')
  if out then
    for i = 1, #log do
      local line = log[i]
      if line then out:write(line, '\n') end
    end
    out:close()
  end
  manager.machine:exit()
end)
