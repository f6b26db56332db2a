# SPDX-License-Identifier: Apache-2.0
"""The slices of one run on the cluster: one task each, their results taken in slice order (the
messages shown, the output put in place), and the run's end however it comes: every slice done,
a slice that ended the run, a stop signal or a cluster that failed. Before the output is cut no
slice can write any more: the local cluster is ended, a remote one's slices are told to stop."""
import queue
import secrets
import threading
import time

from qorvdask import output, task
from qorvdask.clusters import ClusterFailed, WorkerWatch
from qorvdask.outcome import STOPPED, WRITE_FAILED, Outcome
from qorvdask.progress import ProgressBar
from qorvdask.stop import Stopped, call_bounded
from qorvdask.table import table_options

# How long slices still running on a remote cluster are given to end after a stop signal.
_REMOTE_STOP_SECONDS = 5.0


class SliceRun:
    def __init__(self, args, program, plan, stop, messages):
        self.args = args
        self.program = program
        self.slices = plan.slices
        self.stop = stop
        self.messages = messages
        self.direct = all(piece.output_at is not None for piece in self.slices)
        self.parts = None if self.direct else output.PartFolder(args.output)
        self.joiner = None if self.direct else output.Joiner(args.output)
        self.outcome = Outcome(plan.messages)
        self.progress = ProgressBar(messages, sum(piece.records or 0 for piece in self.slices))
        self.stop_name = f"qorv-stop-{secrets.token_hex(8)}"
        self.client = None
        self.futures = []
        self.in_place = 0  # the slices before this one are shown and their output is in place

    def go(self, client, local):
        """The run from its first slice to its end; its exit status."""
        self.client = client
        import cloudpickle
        # Workers need nothing of this driver but the task's code, sent by value.
        cloudpickle.register_pickle_by_value(task)
        for piece in self.slices:
            target = self.args.output if self.direct else self.parts.part(piece.index)
            self.futures.append(client.submit(
                task.convert_slice, self.program, self.args.instructions, self.args.input, target,
                piece.first, piece.last, piece.output_at, self.stop_name,
                table_options(self.args, piece.index == 0),
                key=f"qorv-slice-{self.stop_name}-{piece.index}", priority=-piece.index, pure=False))
        watch = WorkerWatch(client, self.args.timeout)
        done = queue.Queue()
        threading.Thread(target=self._collect, args=(done,), daemon=True).start()
        self.progress.show(0)
        results = {}
        finished_records = 0
        while True:
            try:
                index, result = done.get(timeout=0.05)
            except queue.Empty:
                self._check(local, watch)
                continue
            self._check(local, watch)
            if index is None:
                raise ClusterFailed(f"{type(result).__name__}: {result}")
            watch.saw_worker()
            results[index] = result
            finished_records += self.slices[index].records or 0
            self.progress.show(finished_records)
            ending = self._put_in_place(results)
            if ending is not None or self.in_place == len(self.slices):
                self.progress.clear()
                return self._finish(ending, local)
            self.progress.show(finished_records)

    def _check(self, local, watch):
        if self.stop.asked:
            raise Stopped()
        if local is not None and not local.alive():
            raise ClusterFailed("the local Dask cluster ended")
        watch.check()

    def _collect(self, done):
        """Hands each slice's result to the run as it comes, on a thread of its own (fetching a
        result may wait for it to be made again, its worker lost)."""
        from distributed import as_completed
        try:
            index_of = {future.key: index for index, future in enumerate(self.futures)}
            for future in as_completed(self.futures, loop=self.client.loop):
                try:
                    result = future.result()
                except Exception as error:  # the task failed (no qorv-convert on a worker, ...)
                    result = {"error": f"{type(error).__name__}: {error}"}
                done.put((index_of[future.key], result))
        except Exception as error:  # the client itself failed: the run cannot go on
            done.put((None, error))

    def _put_in_place(self, results):
        """Shows the messages of each slice whose turn has come and puts its output in place;
        returns the slice that ended the run and how, or None."""
        while self.in_place in results:
            index = self.in_place
            result = results.pop(index)
            self.progress.clear()
            if "error" in result or result.get("skipped"):
                error = result.get("error", "skipped")
                self.messages.write(f"qorv-dask: slice {index + 1}: {error}\n".encode())
                return index, {"end": "error"}
            counts = task.read_counts(result["counts"])
            end = counts.get("end", "crashed")
            self.messages.write(self.outcome.messages_of(result["messages"], end))
            self.outcome.add(counts)
            if end != "finished":
                return index, counts
            # A slice that finished but exited 1 (a warning it was asked to treat as an error)
            # makes the run exit 1 too.
            self.outcome.failed = self.outcome.failed or result["status"] != 0
            if self.joiner is not None and not self.joiner.append(self.parts.part(index)):
                self.messages.write(WRITE_FAILED)
                return index, {"end": "join-failed"}
            self.in_place += 1
        return None

    def _end_writers(self, local, seconds):
        """Makes sure that no slice writes any more."""
        if local is not None:
            local.end()
            return
        if self.client is None or all(future.done() for future in self.futures):
            return
        from distributed import Event
        try:
            call_bounded(lambda: Event(self.stop_name, client=self.client).set(), min(seconds, 5.0))
        except Exception:  # a scheduler that does not answer: the wait below is all there is
            pass
        signals = self.stop.count
        deadline = time.monotonic() + seconds
        while not all(future.done() for future in self.futures) and time.monotonic() < deadline:
            # A second stop signal does not wait.
            if self.stop.count > max(signals, 1):
                break
            time.sleep(0.05)

    def _finish(self, ending, local):
        self._end_writers(local, self.args.timeout)
        if ending is None:
            if self.joiner is not None:
                self.joiner.close()
            self.messages.write(self.outcome.summary())
            return 1 if self.outcome.failed else 0
        stopped, counts = ending
        end = counts.get("end")
        if self.joiner is not None:
            # The slice that ended the run wrote its records up to where it ended.
            if end not in ("error", "join-failed"):
                self.joiner.append(self.parts.part(stopped))
            self.joiner.close()
        elif end == "error":
            output.cut_output(self.args.output, self.slices[stopped].output_at)
        else:
            output.cut_output(self.args.output, self.slices[stopped].output_at + counts.get("bytes", 0))
        if end == "read-failed" or (end == "first-read-failed" and stopped > 0):
            self.messages.write(self.outcome.summary())
        return 1

    def end_early(self, error, local):
        """The run ended by a stop signal or by a cluster that failed: the output keeps the slices
        in place, the messages say why; exit status 1."""
        self.progress.clear()
        stopped = isinstance(error, Stopped)
        self._end_writers(local, _REMOTE_STOP_SECONDS if stopped else self.args.timeout)
        if self.joiner is not None:
            self.joiner.close()
        elif self.in_place < len(self.slices):
            output.cut_output(self.args.output, self.slices[self.in_place].output_at)
        if stopped:
            self.messages.write(STOPPED + self.outcome.summary())
        else:
            self.messages.write(f"qorv-dask: {error}\n".encode())
        return 1

    def remove_parts(self):
        if self.parts is not None:
            self.parts.remove()
