#pragma once

#include "tools/sounds/Pcm.h"
#include "tools/sounds/SoundRequest.h"

namespace Kelvane::Tools {

// The sound a request's kind names, synthesised from its settings and scaled so its
// loudest sample is the request's amplitude (tone and noise as Pcm.h makes them):
//   pop      a bubble's pop: a quick rising chirp from freq with a click at its start
//   bounce   a springy boing around freq
//   land     a thud: a low knock falling from freq, with a puff of noise
//   fall     a whistle gliding from freq down to to (a third of freq when not given)
//   click    a button's click, a blip at freq
//   chime    a struck bell at freq with a sparkle an octave up
//   jingle   the notes (MIDI numbers) one after another as bells, the last one ringing
//   blast    an explosion: noise falling from around freq, and a low thump
//   whoosh   a rush of noise sweeping from freq to to
//   chirp    a bird's call: one to three chirps from freq to to
//   grunt    a pig's grunt: a buzzy, nasal voice from freq to to
//   ambience filtered noise around freq that loops seamlessly, swelling twice a loop
//   music    a four-bar loop in the key of freq (major, or minor with mode=minor): pad,
//            bass, an arpeggio and light drums, joined seamlessly end to start
Pcm MakeRecipe(const SoundRequest& _request);

} // namespace Kelvane::Tools
