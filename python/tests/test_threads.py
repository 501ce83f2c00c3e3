"""Eight Python threads looking products up on one root at once."""

import threading

import zoracat

SENSORS = ["SeaWiFS", "MODISA", "OCI"]


def lookups(root, names):
    results = []
    for sensor, name in names:
        try:
            results.append(root.product(name, sensor))
        except zoracat.NotFound as missing:
            results.append(("not found", str(missing)))
    return results


def test_eight_threads_on_one_root(sample):
    names = [(sensor, name) for sensor in SENSORS for name in sample.product_names(sensor) if "<" not in name]
    names += [(sensor, miss) for sensor in SENSORS for miss in ("Rrs_444", "nothing", "chl_x")]
    expected = lookups(sample, names)

    with zoracat.open(sample.path) as root:  # a fresh root: first loads race too
        results = [None] * 8
        start = threading.Barrier(8)

        def run(index):
            start.wait()
            results[index] = [lookups(root, names[index:] + names[:index]) for _ in range(3)]

        threads = [threading.Thread(target=run, args=(index,)) for index in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    for index, runs in enumerate(results):
        rotated = expected[index:] + expected[:index]
        assert all(run == rotated for run in runs), index


def test_closing_while_threads_look_up(sample):
    """A root closed under running lookups: each call either answers or
    raises zoracat.Error; none uses the freed root."""
    root = zoracat.open(sample.path)
    names = [name for name in sample.product_names("MODISA") if "<" not in name]
    outcomes = []
    started = threading.Barrier(9)

    def run():
        started.wait()
        answered = 0
        try:
            while True:
                for name in names:
                    assert root.product(name, "MODISA").full_name
                    answered += 1
        except zoracat.Error as closed:
            outcomes.append((answered, str(closed)))

    threads = [threading.Thread(target=run) for _ in range(8)]
    for thread in threads:
        thread.start()
    started.wait()
    bands = root.bands("MODISA")
    root.close()
    for thread in threads:
        thread.join()
    assert len(outcomes) == 8 and all("closed" in message for _, message in outcomes)
    assert bands["Lambda"][0] == 412  # what the closed root handed out lives on
