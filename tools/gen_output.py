"""Output of the code generators: a file is written only when its text
changes, so that a build that regenerates it does not recompile what
depends on it."""


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
