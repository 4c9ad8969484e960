"""Output of the code generators: a file is written only when its text
changes, so that a build that regenerates it does not recompile what
depends on it. The file's folder is made when missing: a build tool does not
always make the folder of a command's output before it runs the command."""
import os


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
