// What a host is, in one place: what it provides to the virtual PC and the
// program, and what it calls of them. A new host implements the first list,
// calls the second, and needs nothing else from the floors below (hosts reach
// the reader only through what program/ publishes). Each piece is declared
// beside the code that uses it, so that the logic never includes a host; this
// header gathers them. docs/architecture.md tells the roads they make.
//
// A host provides (each installed before the logic first needs it, and taken
// back by a shutdown hook):
//   Waiter          pc/waiter.h        every wait of the foreground (the retrace,
//                                      a key), blocking; PacedWaiter below serves
//                                      frames and input meanwhile
//   InterruptGate   pc/interrupts.h    "interrupts disabled": while held, the
//                                      interrupt context does not run; installed
//                                      by the sound output as it starts
//   SoundOutput     pc/sound_output.h  starts and stops the interrupt context (an
//                                      audio device, or TimerClockThread)
//   Display         host/common/display.h  takes frames of the virtual display,
//                                      paced by FramePacer
//   EventSource     host/common/paced_waiter.h  the host's input, polled or
//                                      waited on by PacedWaiter
//   HostKeys        host/common/host_keys.h  the keys the host keeps (M: mute)
//   a process end   dos/process.h      installProcessEnd, where the foreground
//                                      runs on a thread of its own
//
// A host calls:
//   attachVga, attachVirtualPc,     pc/vga.h, pc/virtual_pc.h: the devices on the
//   attachSoundBlaster              ports (the DSP present when sound can play)
//   runProgram                      program/program.h: the foreground; never returns
//   queueKeyCode                    dos/keyboard.h: each key typed, from the foreground
//                                   (inside the waiter), after HostKeyFilter
//   SampleClock::render             pc/virtual_pc.h: in the interrupt context, gate
//                                   held: runs the timer handler once per sample
//                                   and hands back the 8-bit samples to play
//   currentScene, fadeRunning       program/scene.h: read only, from any thread
//   sceneHint, readerLegend,        program/hands.h: what each screen offers the
//   titleClickKeys, wheelLines      hands (hint line, legend, titles' cells, wheel)
//   addShutdownHook, runShutdownHooks  dos/process.h: the terminal, the window and
//                                   the sound given back on every way out
#pragma once
#include "dos/keyboard.h"
#include "dos/process.h"
#include "host/common/display.h"
#include "host/common/frame_pacer.h"
#include "host/common/host_keys.h"
#include "host/common/paced_waiter.h"
#include "host/common/timer_clock_thread.h"
#include "pc/interrupts.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "pc/virtual_pc.h"
#include "pc/waiter.h"
#include "program/hands.h"
#include "program/program.h"
#include "program/scene.h"
