#pragma once

// The registry of outputs that hold disk space past their bytes, which the
// failure exit and the terminating signals walk to give it back; for
// output_file alone.
namespace pic::reserved_space {

// Gives back every registered output's spare space and removes the files
// staged beside their names; async-signal-safe, as the signal handler runs it.
void release_every_live_output();
// Installs the signal hooks, once, when a run first has something to give back.
void release_on_signal();
// A slot for an output's descriptor, or -1 when every slot is taken.
int register_live(int descriptor);
void unregister_live(int slot);

}  // namespace pic::reserved_space
