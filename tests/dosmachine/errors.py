"""How a run on a DOS machine fails: the one kind of error, and the three
ways a machine stops before its batch is over."""


class MachineError(RuntimeError):
    """A tool missing, bad arguments, a machine that stopped early."""


class MachineHang(MachineError):
    """A case that did not end in time, the machine still running: .machine,
    .hung (the case's name), .not_run (the names after it) and .results (the
    cases that finished)."""

    def __init__(self, message, machine, hung, not_run, results):
        super().__init__(message)
        self.machine = machine
        self.hung = hung
        self.not_run = not_run
        self.results = results


class MachineDead(MachineError):
    """The emulator itself died in every start tried."""


class MachineFault(MachineError):
    """A processor fault nothing handled: .machine, .case (the case that had
    begun, None before the first), .fault (the log line) and .results (the
    cases before it)."""

    def __init__(self, message, machine, case, fault, results):
        super().__init__(message)
        self.machine = machine
        self.case = case
        self.fault = fault
        self.results = results
